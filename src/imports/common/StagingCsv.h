#pragma once

#include <QString>

class StagingTable;

// Writes a staging table as CSV for scripts: UTF-8, a header row with the column names in
// order, one line per row in staging order, numbers with a point as decimal separator.
// Masked columns (passwords) are written empty; a text starting with =, +, - or @ gets a leading
// "'" so no spreadsheet takes it for a formula. Raises InputOutputError.
void writeStagingCsv(const StagingTable& table, const QString& path);
