#pragma once

#include "Importer.h"

class StagingTable;

// A tab whose record kind is not imported yet: its buttons answer with a notice instead of
// doing anything, so the window is whole while the kinds arrive one by one.
class PendingImporter : public Importer
{
public:
    struct Names
    {
        QString kind, caption, pageName, suffix, gridName, pathEditName;
        bool hasVerify = true;
    };

    PendingImporter(ImportSession& session, StagingTable& staging, Names names);

    QString kind() const override { return m_names.kind; }
    QString caption() const override { return m_names.caption; }
    QString pageName() const override { return m_names.pageName; }
    const TabTexts& texts() const override { return m_texts; }
    StagingTable& staging() override { return m_staging; }
    QString gridName() const override { return m_names.gridName; }
    QString pathEditName() const override { return m_names.pathEditName; }
    bool hasVerify() const override { return m_names.hasVerify; }

    void buildStaging() override {}
    QString writeTemplate() override;
    bool validateColumns(const QString& path) override;
    bool load(const QString& path) override;
    void verify() override;
    SaveOutcome save() override;

private:
    void notice() const;

    StagingTable& m_staging;
    Names m_names;
    TabTexts m_texts;
};
