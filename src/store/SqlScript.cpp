/*
 * Cuts a script into the statements to run, without their terminators, in one pass from left to
 * right. Comments and quoted texts are jumped over whole, so a terminator inside them does not
 * split a statement. Each piece cut goes first to readSetTerm(), which may change the terminator
 * for the rest of the script, and is kept only if it is neither that nor blank.
 */
#include "SqlScript.h"

#include <QRegularExpression>

namespace {

// "SET TERM <new> <old>" with the old terminator already cut off.
bool readSetTerm(const QString& statement, QString& terminator)
{
    // Comments may come first because a piece starts right after the previous terminator. "SET
    // TERM ^ ;" arrives as "SET TERM ^ " and yields "^".
    static const QRegularExpression setTerm(
        QStringLiteral(R"(^(?:\s|--[^\n]*\n|/\*.*?\*/)*SET\s+TERM\s+(\S+)\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = setTerm.match(statement);
    if (!match.hasMatch())
        return false;
    // The pattern captures at least one character; an empty terminator would match everywhere and
    // the scan would stop advancing.
    terminator = match.captured(1);
    return true;
}

// Only comments and blanks: nothing to run.
bool isBlank(const QString& statement)
{
    static const QRegularExpression blank(QStringLiteral(R"(^(\s|--[^\n]*(\n|$)|/\*.*?\*/)*$)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    return blank.match(statement).hasMatch();
}

} // namespace

QStringList SqlScript::statements(const QString& script)
{
    QStringList result;
    QString terminator = QStringLiteral(";");
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = script.size();

    while (i < n) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside is part of the text: skipping both halves in turn works.
            const qsizetype end = script.indexOf(c, i + 1);
            i = end < 0 ? n : end + 1;
        } else if (QStringView(script).mid(i).startsWith(terminator)) {
            const QString statement = script.mid(start, i - start);
            // Must precede readSetTerm(), which may replace the terminator with one of another
            // length.
            i += terminator.size();
            start = i;
            if (!readSetTerm(statement, terminator) && !isBlank(statement))
                result.append(statement.trimmed());
        } else {
            ++i;
        }
    }
    const QString rest = script.mid(start);
    if (!isBlank(rest))
        result.append(rest.trimmed());
    return result;
}
