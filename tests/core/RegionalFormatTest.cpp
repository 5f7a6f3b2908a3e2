/*
 * Takes numbers to text and back: formatNumber() under a locale with a decimal point and one with
 * a comma, then parseNumber() and parseInteger(), whose optional result stays empty for text they
 * refuse. The first two tests build their format from a fixed locale; wholeNumbers() uses the
 * current one.
 */
#include "RegionalFormat.h"

#include <QTest>

class RegionalFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbersAreWrittenPlain_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("comma");
        QTest::newRow("decimal") << 12.5 << "12.5"
                                 << "12,5";
        // Thirteen digits come out without group separators, so a code stays usable as typed.
        QTest::newRow("bar code") << 7501234567890.0 << "7501234567890"
                                  << "7501234567890";
        QTest::newRow("small") << 0.014 << "0.014"
                               << "0,014";
        // The sum is really 0.30000000000000004; the output must drop the noise beyond fifteen
        // significant digits.
        QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3"
                                      << "0,3";
        QTest::newRow("negative") << -2.4583 << "-2.4583"
                                  << "-2,4583";
        QTest::newRow("zero") << 0.0 << "0"
                              << "0";
        // Very large and very small values are written out in full, never with an exponent.
        QTest::newRow("big") << 1e20 << "100000000000000000000"
                             << "100000000000000000000";
        QTest::newRow("tiny") << 1.5e-7 << "0.00000015"
                              << "0,00000015";
        // Sixteen digits go in; seven before the point leave room for eight after it, so the final
        // 89 rounds to 9.
        QTest::newRow("fifteen digits") << 1234567.123456789 << "1234567.12345679"
                                        << "1234567,12345679";
    }
    void numbersAreWrittenPlain()
    {
        QFETCH(double, value);
        QFETCH(QString, point);
        QFETCH(QString, comma);
        QCOMPARE(RegionalFormat::fromLocale(QLocale(QLocale::English)).formatNumber(value), point);
        QCOMPARE(RegionalFormat::fromLocale(QLocale(QLocale::German)).formatNumber(value), comma);
    }

    void textIsReadWithTheRegionalSeparator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal") << "2.4583" << true << 2.4583;
        QTest::newRow("whole") << "16" << true << 16.0;
        QTest::newRow("sign") << "-1.5" << true << -1.5;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        // Empty text is refused and does not count as 0.
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("text") << "abc" << false << 0.0;
        // The comma groups digits in English, yet this must be refused and not read as 25.
        QTest::newRow("other separator") << "2,5" << false << 0.0;
        QTest::newRow("blank inside") << "2 5" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        // Beyond the range of a double, about 1.8e308: refused instead of becoming infinity.
        QTest::newRow("overflow") << "1e400" << false << 0.0;
    }
    void textIsReadWithTheRegionalSeparator()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const auto parsed = RegionalFormat::fromLocale(QLocale(QLocale::English)).parseNumber(text);
        QCOMPARE(parsed.has_value(), ok);
        // Refused rows hold 0.0 only to fill the column; there is no parsed value to read.
        if (ok)
            QCOMPARE(*parsed, value);
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("one") << "1" << true;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("negative") << "-3" << true;
        QTest::newRow("decimal") << "1.5" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("text") << "S" << false;
        // Above 2147483647, the largest 32-bit signed integer, so it is refused and does not wrap
        // around.
        QTest::newRow("too big") << "3000000000" << false;
    }
    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        // Compares acceptance only, not the number that was read.
        QCOMPARE(RegionalFormat::current().parseInteger(text).has_value(), ok);
    }
};

QTEST_GUILESS_MAIN(RegionalFormatTest)
#include "RegionalFormatTest.moc"
