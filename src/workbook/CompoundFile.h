#pragma once

#include "GsfSupport.h"

#include <QByteArray>
#include <QString>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input.h>

// An OLE2 compound file (.xls, an encrypted .xlsx) opened with libgsf. A header that
// overstates the mini-FAT's sector count, as some writers leave it, is read with the count of
// the chain the file really holds. Raises WorkbookError, with libgsf's reason, for a file it
// cannot open.
class CompoundFile
{
public:
    // The input is not owned and must outlive this. fileName only names it in messages.
    CompoundFile(GsfInput* input, const QString& fileName);

    // The stream with this name, matched without regard to case; null when there is none.
    // Raises WorkbookError when it is there but cannot be opened.
    GObjectPtr<GsfInput> openStream(const char* name) const;
    bool hasStream(const char* name) const;

private:
    QString m_fileName;
    QByteArray m_repaired; // the file with its header corrected, when it needed that
    GObjectPtr<GsfInput> m_repairedInput;
    GObjectPtr<GsfInfile> m_ole;
};
