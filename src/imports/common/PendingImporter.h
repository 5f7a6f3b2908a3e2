#pragma once

#include "Importer.h"

class StagingTable;

// A tab whose record kind is not imported yet: its buttons answer with a notice instead of
// doing anything, so the window is whole while the kinds arrive one by one.
class PendingImporter : public Importer
{
public:
    PendingImporter(ImportSession& session, StagingTable& staging, TabNames names,
                    const QString& suffix, bool hasVerify = true);

    const TabTexts& texts() const override { return m_texts; }
    StagingTable& staging() override { return m_staging; }
    bool hasVerify() const override { return m_hasVerify; }

    void buildStaging() override {}
    QString writeTemplate() override;
    bool validateColumns(const QString& path) override;
    bool load(const QString& path) override;
    void verify() override;
    SaveOutcome save() override;

private:
    void notice() const;

    StagingTable& m_staging;
    bool m_hasVerify;
    TabTexts m_texts;
};
