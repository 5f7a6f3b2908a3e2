/*
 * Checks the in-memory sheet and the conversions of CellFormatter. The sheet cases fill a
 * GridSheetBuilder by hand, call finish() and compare the extent, kinds and texts read back; the
 * last cases convert numbers and serial dates directly. No workbook file is involved, and rows and
 * columns count from 1.
 */
#include "GridSheet.h"

#include "CellFormatter.h"
#include "WorkbookError.h"

#include <QTest>

class GridSheetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Row 3 comes before row 1, and column 5 of row 1 before its column 1, so nothing may depend
    // on arrival order. Where a position is set twice, the later text wins. The touch at (7, 3)
    // raises the last row to 7, while the last column stays 5, from the number at (1, 5).
    void keepsCellsArrivingInAnyOrder()
    {
        GridSheetBuilder builder;
        builder.setCell(3, 2, CellKind::Text, QStringLiteral("c"));
        builder.setCell(1, 5, CellKind::Number, QStringLiteral("1.5"));
        builder.setCell(1, 1, CellKind::Text, QStringLiteral("primero"));
        builder.setCell(3, 2, CellKind::Text, QStringLiteral("otra vez"));
        builder.setCell(1, 1, CellKind::Text, QStringLiteral("último"));
        builder.touch(7, 3);
        const auto sheet = builder.finish();
        QCOMPARE(sheet->lastRow(), 7);
        QCOMPARE(sheet->lastColumn(), 5);
        QCOMPARE(sheet->text(1, 1), QStringLiteral("último"));
        QCOMPARE(sheet->text(3, 2), QStringLiteral("otra vez"));
        QCOMPARE(sheet->kind(1, 5), CellKind::Number);
        QCOMPARE(sheet->text(1, 5), QStringLiteral("1.5"));
        // Positions without a value answer Empty and an empty text instead of failing: a touched
        // cell, a row with no cells, a gap between columns 1 and 5, row 0, and a place beyond the
        // extent.
        for (const auto& [row, column] : {std::pair{7, 3}, {2, 2}, {1, 2}, {0, 1}, {9, 9}}) {
            QCOMPARE(sheet->kind(row, column), CellKind::Empty);
            QVERIFY(sheet->text(row, column).isEmpty());
        }
    }

    // Rows far apart and cells far apart within a row are found without a dense index.
    void findsCellsOfSparseRows()
    {
        GridSheetBuilder builder;
        // One stored text is placed in the last column of all five rows, so its handle must stay
        // usable across rows.
        const GridSheetBuilder::StoredText shared = builder.storeText(u"compartido");
        for (int row : {1, 2, 3, 1000, 1048576}) {
            builder.setCell(row, 1, CellKind::Text, QString::number(row));
            builder.setStoredCell(row, 16384, CellKind::Text, shared);
        }
        builder.setCell(2, 700, CellKind::Boolean, u"True");
        const auto sheet = builder.finish();
        QCOMPARE(sheet->lastRow(), 1048576);
        QCOMPARE(sheet->lastColumn(), 16384);
        QCOMPARE(sheet->text(1000, 1), QStringLiteral("1000"));
        QCOMPARE(sheet->text(1048576, 16384), QStringLiteral("compartido"));
        QCOMPARE(sheet->text(2, 700), QStringLiteral("True"));
        // The neighbours of real cells are asked for as well: a search that settled for the
        // nearest cell would return column 700 or row 1000 here.
        QCOMPARE(sheet->kind(2, 699), CellKind::Empty);
        QCOMPARE(sheet->kind(999, 1), CellKind::Empty);
    }

    // A text repeated down a column is kept once; every cell still reads its own text.
    void textsRepeatedDownAColumnReadBack()
    {
        // The columns are filled in turn, row by row, with repeats next to each other, returns to
        // an earlier text, a text that begins with another (A and AB) and empty ones.
        const QStringList column1{"A", "A", "AB", "A", "", "A", "B"};
        const QStringList column2{"A", "B", "B", "AB", "AB", "", "B"};
        GridSheetBuilder builder;
        for (int row = 0; row < column1.size(); ++row) {
            builder.setCell(row + 1, 1, CellKind::Text, column1[row]);
            builder.setCell(row + 1, 2, CellKind::Text, column2[row]);
        }
        // Row 2 held the same "A" as row 1. Replacing it must leave row 1 reading "A", so a shared
        // text cannot be changed in place.
        builder.setCell(2, 1, CellKind::Text, QStringLiteral("Z")); // a cell set again
        const auto sheet = builder.finish();
        for (int row = 0; row < column1.size(); ++row) {
            QCOMPARE(sheet->text(row + 1, 1), row == 1 ? QStringLiteral("Z") : column1[row]);
            QCOMPARE(sheet->text(row + 1, 2), column2[row]);
        }
    }

    // Repeated texts count against the sheet's text limit as if each were kept.
    void repeatedTextsCountTowardsTheTextLimit()
    {
        // Each text has 1,048,576 characters, so 128 rows make 134,217,728 and the 129th goes past
        // that. A refusal at any row up to the 129th satisfies the test.
        const QString text(1 << 20, QLatin1Char('a'));
        GridSheetBuilder builder;
        try {
            for (int row = 1; row <= 129; ++row)
                builder.setCell(row, 1, CellKind::Text, text);
            QFAIL("the sheet's text was not refused");
        } catch (const WorkbookError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("caracteres de texto")),
                     qPrintable(e.message()));
        }
    }

    void emptyCellsOnlyWidenTheExtent()
    {
        GridSheetBuilder builder;
        builder.setCell(4, 9, CellKind::Empty, u"ignored");
        const auto sheet = builder.finish();
        QCOMPARE(sheet->lastRow(), 4);
        QCOMPARE(sheet->lastColumn(), 9);
        QCOMPARE(sheet->kind(4, 9), CellKind::Empty);

        // A builder that received nothing still yields a sheet, with extents of 0, one below the
        // first valid position.
        const auto nothing = GridSheetBuilder().finish();
        QCOMPARE(nothing->lastRow(), 0);
        QCOMPARE(nothing->lastColumn(), 0);
        QCOMPARE(nothing->lastValueRow(), 0);
    }

    // One formatted cell at the sheet's far corner must not make hoja print the whole sheet.
    void theValueExtentIgnoresFormatting()
    {
        GridSheetBuilder builder;
        builder.setCell(2, 3, CellKind::Text, u"x");
        builder.setCell(1, 2, CellKind::Number, u"1");
        builder.touch(GridSheetBuilder::maxRows, GridSheetBuilder::maxColumns);
        const auto sheet = builder.finish();
        QCOMPARE(sheet->lastRow(), GridSheetBuilder::maxRows);
        QCOMPARE(sheet->lastColumn(), GridSheetBuilder::maxColumns);
        // Both value limits come from the cell at (2, 3); the touched corner moves only lastRow()
        // and lastColumn().
        QCOMPARE(sheet->lastValueRow(), 2);
        QCOMPARE(sheet->lastValueColumn(), 3);
    }

    // Each case is one step outside the range 1 to 1048576 for rows or 1 to 16384 for columns,
    // with the other coordinate valid, so each bound is tested alone. touch() and setCell() must
    // both refuse it.
    void refusesCellsOutsideExcelsLimits_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("row 0") << 0 << 1;
        QTest::newRow("column 0") << 1 << 0;
        QTest::newRow("row 1048577") << 1048577 << 1;
        QTest::newRow("column 16385") << 1 << 16385;
    }
    void refusesCellsOutsideExcelsLimits()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        GridSheetBuilder builder;
        QVERIFY_THROWS_EXCEPTION(WorkbookError, builder.touch(row, column));
        QVERIFY_THROWS_EXCEPTION(WorkbookError, builder.setCell(row, column, CellKind::Text, u"x"));
    }

    // Numbers already written plainly are copied instead of printed again: the copy must be
    // exactly what RegionalFormat::formatNumber writes, whatever the separator.
    void copiedNumbersMatchTheRegionalForm_data()
    {
        // The samples include forms that a plain copy would get wrong, such as trailing or leading
        // zeros, an exponent, spaces and a plus sign. 99999999999999999 has no exact double: it
        // parses as 100000000000000000, so its digits cannot simply be copied either.
        QTest::addColumn<QByteArray>("raw");
        for (const char* raw : {"0",
                                "12.5",
                                "-2.4583",
                                "7501234567890",
                                "0.014",
                                "100",
                                "-0.5",
                                "123456789012345",
                                "0.000000000000001234",
                                "1234567.12345678",
                                "-0",
                                "12.50",
                                "1.",
                                "007",
                                "1E-3",
                                "1234567890123456",
                                "0.30000000000000004",
                                "99999999999999999",
                                " 16 ",
                                "+5"}) {
            QTest::newRow(raw) << QByteArray(raw);
        }
    }
    void copiedNumbersMatchTheRegionalForm()
    {
        QFETCH(QByteArray, raw);
        // The two languages differ in their decimal separator.
        for (const QLocale::Language language : {QLocale::English, QLocale::German}) {
            const RegionalFormat format = RegionalFormat::fromLocale(QLocale(language));
            CellFormatter formatter(format);
            const std::optional<double> value = CellFormatter::parseNumber(raw.toStdString());
            QVERIFY(value);
            const std::optional<QStringView> text = formatter.number(raw.toStdString());
            QVERIFY(text);
            // The expected text is printed from the parsed value, so the test compares both routes
            // and holds no list of results.
            QCOMPARE(text->toString(), format.formatNumber(*value));
        }
    }

    void readsSerialDates_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QDate>("date");
        // Excel counts a 29 February 1900 that never existed, as serial 60. Serials 1 to 59
        // therefore count from 31 December 1899, and those from 61 on count from 30 December: 59
        // gives 28 February and 61 gives 1 March. A time alone has day 0, which gives 30 December
        // 1899.
        QTest::newRow("a time alone") << 0.75 << false << QDate(1899, 12, 30);
        QTest::newRow("first day") << 1.0 << false << QDate(1900, 1, 1);
        QTest::newRow("before the leap bug") << 59.0 << false << QDate(1900, 2, 28);
        QTest::newRow("after the leap bug") << 61.0 << false << QDate(1900, 3, 1);
        QTest::newRow("with a time") << 45306.99 << false << QDate(2024, 1, 15);
        QTest::newRow("last day") << 2958465.0 << false << QDate(9999, 12, 31);
        // The 1904 system starts at 0 for 1 January 1904, so 1 is the next day.
        QTest::newRow("1904 system") << 1.0 << true << QDate(1904, 1, 2);
        QTest::newRow("negative") << -1.0 << false << QDate();
        QTest::newRow("beyond 9999") << 2958466.0 << false << QDate();
    }
    void readsSerialDates()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QDate, date);
        // An invalid QDate in the table means that no date is expected: value_or() turns the
        // missing result into the same invalid date.
        QCOMPARE(CellFormatter::serialDate(serial, date1904).value_or(QDate()), date);
    }
};

QTEST_GUILESS_MAIN(GridSheetTest)
#include "GridSheetTest.moc"
