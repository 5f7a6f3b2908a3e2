/*
 * Fills small tables row by row and checks what comes back through the cursor, by position and by
 * lookup. The helpers give most tests their shape: build declares the fields and the index, add
 * appends and posts a row, and walk reads one column in cursor order. A row goes in through
 * append, the setters and post, and a successful locate leaves the cursor on the row it found.
 * Each test makes its own tables, so the tests can run in any order.
 */
#include "StagingTable.h"

#include "TrevasolError.h"

#include <QSignalSpy>
#include <QTest>

class StagingTableTest : public QObject
{
    Q_OBJECT

private:
    // Descripcion (text 8), Clave (text 5), Costo (float), Mostrar (integer), indexed on
    // Descripcion.
    static void build(StagingTable& t)
    {
        // The order of these calls fixes the field positions: textAt(row, 1) in the tests below
        // reads Clave because it is declared second. The widths 8 and 5 decide where
        // textIsLatin1AndCutToWidth expects its texts to end.
        t.addField(QStringLiteral("Descripcion"), FieldType::Text, 8);
        t.addField(QStringLiteral("Clave"), FieldType::Text, 5);
        t.addField(QStringLiteral("Costo"), FieldType::Float);
        t.addField(QStringLiteral("Mostrar"), FieldType::Integer);
        t.setIndexFieldName(QStringLiteral("Descripcion"));
    }
    // Mostrar is left unset. The posted row stays current after the call, which
    // takingRowsMovesThemWhole uses to give it a source row afterwards.
    static void add(StagingTable& t, const QString& desc, const QString& key, double cost = 0)
    {
        t.append();
        t.setText(QStringLiteral("Descripcion"), desc);
        t.setText(QStringLiteral("Clave"), key);
        t.setNumber(QStringLiteral("Costo"), cost);
        t.post();
    }
    // Leaves the cursor at the end of the table, so a test that needs a current row calls first or
    // locate again after a walk.
    static QStringList walk(StagingTable& t, const QString& field = QStringLiteral("Clave"))
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.text(field);
        return out;
    }

private Q_SLOTS:
    void rowsFollowTheIndexStableForEqualKeys()
    {
        StagingTable t(QStringLiteral("T"));
        build(t);
        add(t, QStringLiteral("PERA"), QStringLiteral("1"));
        add(t, QStringLiteral("ACEITE"), QStringLiteral("2"));
        add(t, QStringLiteral("PERA"), QStringLiteral("3"));
        add(t, QStringLiteral("MANZANA"), QStringLiteral("4"));
        add(t, QStringLiteral("ACEITE"), QStringLiteral("5"));
        // By description the rows are ACEITE (2, 5), MANZANA (4) and PERA (1, 3); within equal
        // descriptions the row posted first comes first.
        QCOMPARE(walk(t), (QStringList{"2", "5", "4", "1", "3"}));
        QCOMPARE(t.rowCount(), 5);
        // Positions count in index order, not in posting order: position 2 is MANZANA, which was
        // posted fourth.
        QCOMPARE(t.textAt(2, 1), QStringLiteral("4"));
    }

    // A loader's scratch rows move over whole: order, source rows, lookups, one reset of the
    // grid, and ids the table never gave before; a table of other fields is refused.
    void takesTheRowsOfAScratchTable()
    {
        StagingTable t(QStringLiteral("T")), scratch(QStringLiteral("T"));
        build(t);
        build(scratch);
        add(t, QStringLiteral("VIEJO"), QStringLiteral("0"));
        t.first();
        // Kept to check after the move that the id of the replaced row names none of the new ones.
        const StagingTable::RowId oldId = t.rowId();
        // Written out instead of calling add because the source row is set here before the post;
        // takingRowsMovesThemWhole sets it after.
        scratch.append();
        scratch.setText(QStringLiteral("Descripcion"), QStringLiteral("PERA"));
        scratch.setText(QStringLiteral("Clave"), QStringLiteral("1"));
        scratch.setSourceRow(3);
        scratch.post();
        add(scratch, QStringLiteral("ACEITE"), QStringLiteral("2"));
        QVERIFY(scratch.contains(QStringLiteral("Clave"), QStringLiteral("1")));
        // Attached once the first row is in, so it counts just what takeRowsFrom sends.
        QSignalSpy resets(&t, &StagingTable::reset);
        t.takeRowsFrom(scratch);
        QCOMPARE(resets.count(), 1);
        QVERIFY(scratch.isEmpty());
        // The rows of the target are replaced, not merged: VIEJO is gone, and ACEITE comes before
        // PERA.
        QCOMPARE(walk(t), (QStringList{"2", "1"}));
        QCOMPARE(t.sourceRowAt(1), 3);
        QVERIFY(t.locate(QStringLiteral("Clave"), QStringLiteral("1")));
        QVERIFY(!t.contains(QStringLiteral("Clave"), QStringLiteral("0")));
        // A caller still holding the id of VIEJO must not delete PERA or ACEITE by it.
        QVERIFY(!t.deleteRowById(oldId));
        add(t, QStringLiteral("UVA"), QStringLiteral("3"));
        QCOMPARE(walk(t), (QStringList{"2", "1", "3"}));

        StagingTable other(QStringLiteral("O"));
        // Differs from build in both the number of fields and the width of Descripcion, 9 instead
        // of 8. The refusal must come before any row is touched, so the three rows remain.
        other.addField(QStringLiteral("Descripcion"), FieldType::Text, 9);
        QVERIFY_THROWS_EXCEPTION(StagingError, t.takeRowsFrom(other));
        QCOMPARE(t.rowCount(), 3);
    }

    void textIsLatin1AndCutToWidth()
    {
        StagingTable t(QStringLiteral("T"));
        build(t);
        // Each accented letter counts as one character, so a width of 8 keeps "Caña Ñan" out of
        // 15. The euro sign does not exist in Latin-1 and becomes "?", which takes one of the five
        // places of Clave: "?1234".
        add(t, QStringLiteral("Caña Ñandú café"), QStringLiteral("€12345"));
        t.first();
        QCOMPARE(t.text(QStringLiteral("Descripcion")), QStringLiteral("Caña Ñan"));
        QCOMPARE(t.text(QStringLiteral("Clave")), QStringLiteral("?1234"));
    }

    void locateIsExactOnOneOrSeveralFields()
    {
        StagingTable t(QStringLiteral("T"));
        build(t);
        add(t, QStringLiteral("PERA"), QStringLiteral("A1"), 2.5);
        add(t, QStringLiteral("pera"), QStringLiteral("A2"), 3);
        // Both spellings are in the table, so a lookup that ignored case could stop at A1.
        QVERIFY(t.locate(QStringLiteral("Descripcion"), QStringLiteral("pera")));
        QCOMPARE(t.text(QStringLiteral("Clave")), QStringLiteral("A2"));
        // A trailing space is part of the value: "PERA " does not match "PERA".
        QVERIFY(!t.contains(QStringLiteral("Descripcion"), QStringLiteral("PERA ")));
        QVERIFY(t.contains(QStringList{"Descripcion", "Costo"}, QVariantList{"PERA", 2.5}));
        // Values pair with fields by position, and a single row must match them all. A cost of 3
        // exists, but on the "pera" row.
        QVERIFY(!t.contains(QStringList{"Descripcion", "Costo"}, QVariantList{"PERA", 3}));
        // Rows added after the first lookup are found too: the index follows every post.
        add(t, QStringLiteral("UVA"), QStringLiteral("A3"));
        QVERIFY(t.contains(QStringLiteral("Descripcion"), QStringLiteral("UVA")));
        // And it follows edits of an existing row.
        QVERIFY(t.locate(QStringLiteral("Clave"), QStringLiteral("A3")));
        // Written straight to a posted row, with no post after it: the lookups and the order must
        // both follow at once.
        t.setText(QStringLiteral("Descripcion"), QStringLiteral("KIWI"));
        QVERIFY(!t.contains(QStringLiteral("Descripcion"), QStringLiteral("UVA")));
        QVERIFY(t.contains(QStringLiteral("Descripcion"), QStringLiteral("KIWI")));
        // KIWI moves to the front. Upper case sorts before lower case, so "pera" (A2) comes after
        // "PERA" (A1).
        QCOMPARE(walk(t), (QStringList{"A3", "A1", "A2"}));
    }

    void deletingWhileWalkingVisitsEveryOtherRowOnce()
    {
        StagingTable t(QStringLiteral("T"));
        build(t);
        // Four padded digits make text order equal number order: D0002 comes before D0010, where
        // D2 would come after D10.
        for (int i = 0; i < 1000; ++i)
            add(t, QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0')), QString::number(i));
        QStringList kept;
        // The loop header does not advance because deleteRow leaves the cursor on the row that
        // follows. Calling next after a deletion would skip that row.
        for (t.first(); !t.eof();) {
            if (t.text(QStringLiteral("Clave")).toInt() % 3 != 0) {
                t.deleteRow();
                continue;
            }
            kept << t.text(QStringLiteral("Clave"));
            t.next();
        }
        // The keys kept are 0, 3, 6 up to 999, which is 999 / 3 + 1 = 334 rows.
        QCOMPARE(kept.size(), 334);
        QCOMPARE(t.rowCount(), 334);
        QCOMPARE(walk(t), kept);
        QVERIFY(!t.contains(QStringLiteral("Clave"), QStringLiteral("1")));
        // Positions close up over the deleted rows: the last one is 333, not 999.
        QCOMPARE(t.textAt(333, 1), QStringLiteral("999"));
    }

    // Rows posted after the order was walked, with deleted rows still lingering in it, take
    // their places by key.
    void rowsPostedAfterAWalkAndADeletionJoinTheOrder()
    {
        StagingTable t(QStringLiteral("T"));
        build(t);
        add(t, QStringLiteral("PERA"), QStringLiteral("1"));
        add(t, QStringLiteral("KIWI"), QStringLiteral("2"));
        add(t, QStringLiteral("UVA"), QStringLiteral("3"));
        // KIWI, PERA, UVA. Walking here makes the table work out its order before the changes that
        // follow.
        QCOMPARE(walk(t), (QStringList{"2", "1", "3"}));
        QVERIFY(t.locate(QStringLiteral("Clave"), QStringLiteral("1")));
        t.deleteRow();
        add(t, QStringLiteral("ACEITE"), QStringLiteral("4"));
        add(t, QStringLiteral("PERA"), QStringLiteral("5"));
        QCOMPARE(t.rowCount(), 4);
        // Read by position before any new walk, so positional access has to take in the posted
        // rows by itself.
        QCOMPARE(t.textAt(0, 1), QStringLiteral("4"));
        QCOMPARE(walk(t), (QStringList{"4", "2", "5", "3"}));
        QVERIFY(t.locate(QStringLiteral("Clave"), QStringLiteral("2")));
        t.deleteRow();
        // After KIWI is deleted the cursor stands on the next live row, the PERA with key 5, and
        // not on the PERA with key 1 deleted earlier.
        QCOMPARE(t.text(QStringLiteral("Clave")), QStringLiteral("5"));
        QCOMPARE(walk(t), (QStringList{"4", "5", "3"}));
    }

    void emptyingKeepsTheColumns()
    {
        StagingTable t(QStringLiteral("T"));
        build(t);
        add(t, QStringLiteral("PERA"), QStringLiteral("1"));
        t.emptyDataSet();
        QCOMPARE(t.rowCount(), 0);
        QCOMPARE(t.fieldCount(), 4);
        // On an empty table first leaves the cursor at the end, so a loop written like the one in
        // walk runs zero times.
        t.first();
        QVERIFY(t.eof());
        QVERIFY(!t.contains(QStringLiteral("Descripcion"), QStringLiteral("PERA")));
    }

    void disabledControlsSendOneResetWhenEnabled()
    {
        StagingTable t(QStringLiteral("T"));
        build(t);
        QSignalSpy spy(&t, &StagingTable::reset);
        t.disableControls();
        for (int i = 0; i < 50; ++i)
            add(t, QString::number(i), QString::number(i));
        // A view attached to the table refreshes once for the whole batch instead of once for each
        // of the 50 posts.
        QCOMPARE(spy.count(), 0);
        t.enableControls();
        QCOMPARE(spy.count(), 1);
    }

    // A load fills a scratch table and moves its rows over: the rows keep their order, their
    // sheet rows and their indexes; the scratch table is left empty, and a table of other
    // fields is refused.
    void takingRowsMovesThemWhole()
    {
        StagingTable target(QStringLiteral("T"));
        build(target);
        add(target, QStringLiteral("VIEJO"), QStringLiteral("V"));
        StagingTable scratch(QStringLiteral("S"));
        build(scratch);
        add(scratch, QStringLiteral("ZETA"), QStringLiteral("Z"));
        // The row just posted is still current, so ZETA gets source row 2, and ALFA gets 3 below.
        scratch.setSourceRow(2);
        add(scratch, QStringLiteral("ALFA"), QStringLiteral("A"));
        scratch.setSourceRow(3);
        QVERIFY(scratch.contains(QStringLiteral("Clave"), QStringLiteral("Z"))); // an index
        QSignalSpy resets(&target, &StagingTable::reset);

        target.takeRowsFrom(scratch);
        QCOMPARE(walk(target), (QStringList{"A", "Z"}));
        // ALFA sorts first although it was posted second, and it brings its own source row along.
        QCOMPARE(target.sourceRowAt(0), 3);
        QVERIFY(target.locate(QStringLiteral("Clave"), QStringLiteral("Z")));
        QCOMPARE(target.text(QStringLiteral("Descripcion")), QStringLiteral("ZETA"));
        QVERIFY(!target.contains(QStringLiteral("Clave"), QStringLiteral("V")));
        QCOMPARE(resets.count(), 1);
        QVERIFY(scratch.isEmpty());
        // The scratch table was searched by Clave before the move, so what it knew of Z has to go
        // together with the row.
        QVERIFY(!scratch.contains(QStringLiteral("Clave"), QStringLiteral("Z")));
        add(target, QStringLiteral("BETA"), QStringLiteral("B"));
        QCOMPARE(walk(target), (QStringList{"A", "B", "Z"}));

        StagingTable other(QStringLiteral("O"));
        other.addField(QStringLiteral("Descripcion"), FieldType::Text, 9);
        // The refusal that takesTheRowsOfAScratchTable catches as StagingError can also be caught
        // as TrevasolError.
        QVERIFY_THROWS_EXCEPTION(TrevasolError, target.takeRowsFrom(other));
        QCOMPARE(target.rowCount(), 3);
    }

    void unknownFieldsAndTypesAreErrors()
    {
        StagingTable t(QStringLiteral("T"));
        build(t);
        QVERIFY_THROWS_EXCEPTION(StagingError, t.field(QStringLiteral("Nada")));
        add(t, QStringLiteral("PERA"), QStringLiteral("1"));
        t.first();
        // A text setter on a Float field throws instead of converting, and the last check shows
        // that Costo keeps the 0 that add wrote.
        QVERIFY_THROWS_EXCEPTION(StagingError, t.setText(QStringLiteral("Costo"), "x"));
        t.setInteger(QStringLiteral("Mostrar"), 7);
        QCOMPARE(t.integer(QStringLiteral("Mostrar")), 7);
        QCOMPARE(t.number(QStringLiteral("Costo")), 0.0);
    }

    // Rows and texts fill the table's storage block after block: a text longer than a block,
    // thousands of rows, and texts set again on posted rows all read back whole.
    void valuesSurviveTheStorageBlocks()
    {
        StagingTable t(QStringLiteral("T"));
        t.addField(QStringLiteral("Clave"), FieldType::Text, 10);
        t.addField(QStringLiteral("Nota"), FieldType::Text); // no width: kept whole
        t.addField(QStringLiteral("Costo"), FieldType::Float);
        t.setIndexFieldName(QStringLiteral("Clave"));
        const QString longText(200'000, QLatin1Char('x'));
        const int rows = 20'000;
        for (int i = 0; i < rows; ++i) {
            t.append();
            // Keys run against the posting order: i = 0 gets K020000 and i = 19999 gets K000001.
            // Fields are addressed by position here, 0 for Clave, 1 for Nota and 2 for Costo.
            t.setText(0, QStringLiteral("K%1").arg(rows - i, 6, 10, QLatin1Char('0')));
            t.setText(1, i == rows / 2 ? longText : QStringLiteral("nota %1").arg(i));
            t.setNumber(2, i + 0.5);
            t.post();
        }
        QVERIFY(t.locate(QStringLiteral("Clave"), QStringLiteral("K000001")));
        QCOMPARE(t.text(1), QStringLiteral("nota %1").arg(rows - 1));
        t.setText(1, QStringLiteral("otra"));
        // The long text belongs to i = 10000, whose key is 20000 - 10000, so K010000; its cost is
        // 10000.5.
        QVERIFY(t.locate(QStringLiteral("Clave"),
                         QStringLiteral("K%1").arg(rows / 2, 6, 10, QLatin1Char('0'))));
        QCOMPARE(t.text(1), longText);
        QCOMPARE(t.number(2), rows / 2 + 0.5);
        int seen = 0;
        for (t.first(); !t.eof(); t.next(), ++seen) {
            // Turns a position in the walk back into the i that made the row: seen = 0 is i =
            // 19999, the row whose note was changed to "otra".
            const int i = rows - 1 - seen;
            QCOMPARE(t.text(0), QStringLiteral("K%1").arg(rows - i, 6, 10, QLatin1Char('0')));
            // The row with the long text was compared above.
            if (i != rows / 2)
                QCOMPARE(t.text(1),
                         i == rows - 1 ? QStringLiteral("otra") : QStringLiteral("nota %1").arg(i));
        }
        QCOMPARE(seen, rows);

        // Equal texts of consecutive rows share their bytes: setting one leaves the other.
        t.emptyDataSet();
        for (const QString& key : {QStringLiteral("A"), QStringLiteral("B")}) {
            t.append();
            t.setText(0, key);
            t.setText(1, QStringLiteral("igual"));
            t.post();
        }
        QVERIFY(t.locate(QStringLiteral("Clave"), QStringLiteral("A")));
        t.setText(1, QStringLiteral("IGUAL"));
        QVERIFY(t.locate(QStringLiteral("Clave"), QStringLiteral("B")));
        QCOMPARE(t.text(1), QStringLiteral("igual"));
    }
};

// A table and its signals need no window, so the tests run on a QCoreApplication. The moc file is
// included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(StagingTableTest)
#include "StagingTableTest.moc"
