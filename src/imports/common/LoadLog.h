#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Rejections;

// The log lines of one load, kept until the load has succeeded and then written in sheet
// order: a row's notes and its drop where the row is, so the lines of row 3 come before those
// of row 5.
class LoadLog
{
public:
    void note(const QStringList& lines);
    void drop(int sheetRow, QString text);

    // Each line to Bitacora (module "FUPrincipal"), each drop also to rejections when given.
    void write(const QString& procedure, Rejections* rejections) const;

private:
    struct Line
    {
        int droppedRow = 0; // the sheet row a drop turned away; 0 for a note
        QString text;
    };
    QList<Line> m_lines;
};
