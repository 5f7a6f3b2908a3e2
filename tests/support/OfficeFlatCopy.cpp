/*
 * Runs soffice on workbooks and turns the flat XML it writes into maps a test can query. convert()
 * plans the input files, runs soffice once or twice through runOffice(), then passes each .fods
 * file to read(). read() is a single forward pass over the XML that keeps the current sheet, row
 * and column in local counters and hands the text of cells and notes to paragraphs(). Since
 * nothing is revisited, a sheet is matched only against the hidden styles read before it.
 */
#include "OfficeFlatCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QtDebug>

namespace {

// Builds the index shared by the cells, notes and cellValidations maps: row 3, column 2 gives
// "3,2".
QString key(int row, int column)
{
    return QStringLiteral("%1,%2").arg(row).arg(column);
}

// The text of the element the reader is on, its paragraphs joined by new lines; the blanks that
// indent the XML between paragraphs are not text.
QString paragraphs(QXmlStreamReader& xml)
{
    // Works for a single text:p and for a container such as office:annotation. In a container the
    // text outside its paragraphs, such as a note's author or date, is skipped because inParagraph
    // is still false.
    QStringList lines;
    const QString end = xml.qualifiedName().toString();
    bool inParagraph = end == QLatin1String("text:p");
    if (inParagraph)
        lines << QString();
    // readNext() runs before the test, so the reader stops on the end tag of the element it
    // started on and the caller's loop goes on from there. atEnd() also ends the loop on broken
    // XML.
    while (!(xml.readNext() == QXmlStreamReader::EndElement && xml.qualifiedName() == end) &&
           !xml.atEnd()) {
        const bool paragraph = xml.qualifiedName() == QLatin1String("text:p");
        if (xml.isStartElement() && paragraph) {
            lines << QString();
            inParagraph = true;
        } else if (xml.isEndElement() && paragraph) {
            inParagraph = false;
        } else if (xml.isStartElement() && xml.qualifiedName() == QLatin1String("text:s") &&
                   inParagraph) {
            // OpenDocument writes runs of blanks as a text:s element with a count. Without text:c,
            // toInt() gives 0 and qMax makes it one blank; text:c="3" gives three.
            lines.last() +=
                QString(qMax(1, xml.attributes().value(QLatin1String("text:c")).toInt()), u' ');
        } else if (xml.isCharacters() && inParagraph) {
            lines.last() += xml.text();
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString OfficeFlatCopy::office()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

namespace {

// Converts all the workbooks in one soffice process, under a profile inside profileFolder so that
// it stays apart from the user's own LibreOffice. True means only that the process ended in time;
// its exit code is not looked at, which is why convert() checks for each output file.
bool runOffice(const QString& format, const QStringList& workbooks, const QString& outFolder,
               const QString& profileFolder)
{
    QProcess soffice;
    soffice.start(OfficeFlatCopy::office(),
                  QStringList{QStringLiteral("-env:UserInstallation=file://") +
                                  QDir(profileFolder).filePath(QStringLiteral("profile")),
                              QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                              QStringLiteral("--outdir"), outFolder} +
                      workbooks);
    // The limit is 300000 ms, five minutes for the whole batch. A soffice that cannot be started
    // also ends up here.
    if (!soffice.waitForFinished(300000)) {
        qWarning() << "soffice did not finish";
        return false;
    }
    return true;
}

} // namespace

QList<OfficeFlatCopy> OfficeFlatCopy::convert(const QStringList& workbooks, const QString& folder)
{
    // LibreOffice keeps the notes of an .xls it opens (its .xlsx copy has them), but its
    // headless flat-ODS export leaves them out: an .xls goes through an .xlsx copy first.
    QStringList inputs;
    QStringList viaXlsx;
    // Both passes name their output after the input's base name, so a.xls becomes xlsx/a.xlsx and
    // then a.fods. Two inputs with one base name would overwrite each other.
    const QString xlsxFolder = QDir(folder).filePath(QStringLiteral("xlsx"));
    for (const QString& workbook : workbooks) {
        // An .xlsx name does not end in ".xls", so it goes straight to the second pass. Each
        // workbook adds one entry to inputs either way, which keeps the results in the caller's
        // order.
        if (workbook.endsWith(QLatin1String(".xls"))) {
            viaXlsx << workbook;
            inputs << QDir(xlsxFolder)
                          .filePath(QFileInfo(workbook).completeBaseName() +
                                    QStringLiteral(".xlsx"));
        } else {
            inputs << workbook;
        }
    }
    if (!viaXlsx.isEmpty() && !runOffice(QStringLiteral("xlsx"), viaXlsx, xlsxFolder, folder))
        return {};
    if (!runOffice(QStringLiteral("fods"), inputs, folder, folder))
        return {};
    QList<OfficeFlatCopy> copies;
    for (const QString& workbook : inputs) {
        const QString fods =
            QDir(folder).filePath(QFileInfo(workbook).completeBaseName() + QStringLiteral(".fods"));
        // One missing copy fails the whole batch, because a shorter list would no longer line up
        // with the workbooks passed in.
        if (!QFile::exists(fods)) {
            qWarning() << "soffice wrote no" << fods;
            return {};
        }
        copies << read(fods);
    }
    return copies;
}

OfficeFlatCopy OfficeFlatCopy::read(const QString& fodsPath)
{
    OfficeFlatCopy copy;
    QFile file(fodsPath);
    if (!file.open(QIODevice::ReadOnly))
        return copy;
    QXmlStreamReader xml(&file);
    QStringList hiddenTableStyles;
    QString sheet;
    // An error message carries no validation name of its own; it is nested in its validation, so
    // the last name read says which entry it belongs to.
    QString lastValidation;
    int row = 0;
    int rowsRepeated = 0;
    int column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QString name = xml.qualifiedName().toString();
        const QXmlStreamAttributes attributes = xml.attributes();
        // Visibility is set on a property element inside the table style, not on the sheet, so the
        // names of styles with table:display="false" are gathered here and looked up when a sheet
        // names its style.
        if (name == QLatin1String("style:style") &&
            attributes.value(QLatin1String("style:family")) == QLatin1String("table")) {
            const QString style = attributes.value(QLatin1String("style:name")).toString();
            while (!(xml.readNext() == QXmlStreamReader::EndElement &&
                     xml.qualifiedName() == QLatin1String("style:style"))) {
                if (xml.isStartElement() && xml.attributes().value(QLatin1String(
                                                "table:display")) == QLatin1String("false"))
                    hiddenTableStyles << style;
            }
        } else if (name == QLatin1String("table:content-validation")) {
            lastValidation = attributes.value(QLatin1String("table:name")).toString();
            copy.validations[lastValidation].condition =
                attributes.value(QLatin1String("table:condition")).toString();
        } else if (name == QLatin1String("table:error-message")) {
            copy.validations[lastValidation].messageType =
                attributes.value(QLatin1String("table:message-type")).toString();
        } else if (name == QLatin1String("table:named-range")) {
            copy.namedRanges.insert(
                attributes.value(QLatin1String("table:name")).toString(),
                attributes.value(QLatin1String("table:cell-range-address")).toString());
        } else if (name == QLatin1String("table:table")) {
            sheet = attributes.value(QLatin1String("table:name")).toString();
            if (hiddenTableStyles.contains(
                    attributes.value(QLatin1String("table:style-name")).toString()))
                copy.hiddenSheets << sheet;
            row = 0;
            rowsRepeated = 0;
        } else if (name == QLatin1String("table:table-row")) {
            // A repeated row is read once, as the first of its run.
            row += 1 + rowsRepeated;
            // A row element at row 2 repeated 3 times stands for rows 2 to 4: it leaves 2 here,
            // and the next element lands on 2 + 1 + 2 = 5. A missing attribute counts as no
            // repeat.
            rowsRepeated =
                qMax(0, attributes.value(QLatin1String("table:number-rows-repeated")).toInt() - 1);
            column = 0;
        } else if (name == QLatin1String("table:table-cell") ||
                   name == QLatin1String("table:covered-table-cell")) {
            column += 1;
            // A run of equal cells is recorded under its first column only. After column 2, a cell
            // repeated 3 times has first = 3 and moves column to 5, so the next cell is 6.
            const int first = column;
            const int repeated =
                qMax(1, attributes.value(QLatin1String("table:number-columns-repeated")).toInt());
            column += repeated - 1;
            const QString validation =
                attributes.value(QLatin1String("table:content-validation-name")).toString();
            if (!validation.isEmpty())
                copy.cellValidations[sheet][key(row, first)] = validation;
            // The cell's paragraphs, and its note apart.
            QStringList lines;
            // Reads the cell to its end tag. A note is consumed whole by paragraphs(), so its
            // text:p elements never reach the branch that collects the cell's text.
            while (
                !(xml.readNext() == QXmlStreamReader::EndElement && xml.qualifiedName() == name) &&
                !xml.atEnd()) {
                if (xml.isStartElement() &&
                    xml.qualifiedName() == QLatin1String("office:annotation"))
                    copy.notes[sheet][key(row, first)] = paragraphs(xml);
                else if (xml.isStartElement() && xml.qualifiedName() == QLatin1String("text:p"))
                    lines << paragraphs(xml);
            }
            // A cell without paragraphs gets no entry, while one with an empty paragraph gets an
            // empty text.
            if (!lines.isEmpty())
                copy.cells[sheet][key(row, first)] = lines.join(QLatin1Char('\n'));
        }
    }
    return copy;
}
