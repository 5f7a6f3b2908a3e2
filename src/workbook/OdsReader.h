#pragma once

#include "Sheet.h"

#include <memory>

class ZipArchive;

// Reads the first table of an OpenDocument spreadsheet (.ods) with expat while a second thread
// inflates content.xml. Repeated rows and columns are counted, never spelled out; an empty
// cell widens the extent only when it carries a style that really formats it. Raises
// WorkbookError.
class OdsReader
{
public:
    static constexpr qint64 maxContentBytes = qint64(2) << 30;
    static constexpr qint64 maxPartBytes = qint64(64) << 20;

    explicit OdsReader(const ZipArchive& package);

    std::shared_ptr<const Sheet> readFirstSheet();

private:
    const ZipArchive& m_package;
};
