/*
 * Runs IniFile and SqlScript::statements over small inputs and compares each result with the exact
 * text expected. Each _data slot fills a table, and Qt Test calls the slot of the same name
 * without the suffix once per row, which fetches the columns by name. The ini contents go through
 * a real file in a temporary folder, while the scripts are passed straight in as strings.
 */
#include "IniFile.h"
#include "SqlScript.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The two readers the store relies on without a database: zentaflo.ini and the SQL scripts.
class StoreScriptsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void iniReadsAsWindowsDoes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("ruta");

        QTest::newRow("backslashes untouched")
            << QByteArray("[Base_Datos]\r\nRuta=C:\\Datos\\nuevo\\TIENDA.FDB\r\n")
            << QStringLiteral("C:\\Datos\\nuevo\\TIENDA.FDB");
        QTest::newRow("names in any case")
            << QByteArray("[BASE_datos]\nRUTA=srv:/db/t.fdb\n") << QStringLiteral("srv:/db/t.fdb");
        QTest::newRow("blanks and quotes around")
            << QByteArray("[Base_Datos]\nRuta =  \"C:\\Program Files\\t.fdb\"  \n")
            << QStringLiteral("C:\\Program Files\\t.fdb");
        QTest::newRow("single quotes")
            << QByteArray("[Base_Datos]\nRuta='t.fdb'\n") << QStringLiteral("t.fdb");
        // Quotes come off only as a pair: a lone opening quote stays part of the value.
        QTest::newRow("unbalanced quote kept")
            << QByteArray("[Base_Datos]\nRuta=\"t.fdb\n") << QStringLiteral("\"t.fdb");
        QTest::newRow("comment line skipped")
            << QByteArray("[Base_Datos]\n;Ruta=vieja.fdb\nRuta=nueva.fdb\n")
            << QStringLiteral("nueva.fdb");
        QTest::newRow("semicolon inside value kept")
            << QByteArray("[Base_Datos]\nRuta=a;b.fdb\n") << QStringLiteral("a;b.fdb");
        QTest::newRow("first key wins") << QByteArray("[Base_Datos]\nRuta=uno.fdb\nRuta=dos.fdb\n")
                                        << QStringLiteral("uno.fdb");
        QTest::newRow("other section ignored")
            << QByteArray("[Otra]\nRuta=otra.fdb\n[Base_Datos]\nRuta=esta.fdb\n")
            << QStringLiteral("esta.fdb");
        QTest::newRow("equals inside value")
            << QByteArray("[Base_Datos]\nRuta=a=b\n") << QStringLiteral("a=b");
        // This row and the next both expect QString(). QCOMPARE holds a null and an empty string
        // equal, so they do not tell a missing key from an empty value.
        QTest::newRow("missing key") << QByteArray("[Base_Datos]\nOtra=x\n") << QString();
        QTest::newRow("empty value") << QByteArray("[Base_Datos]\nRuta=\n") << QString();
        // Byte F1 is ñ in Windows-1252 but, followed by o, is not valid UTF-8, so the reader has
        // to fall back to a single-byte encoding when there is no BOM.
        QTest::newRow("ANSI file") << QByteArray("[Base_Datos]\nRuta=C:\\A\xf1o\\t.fdb\n")
                                   << QStringLiteral("C:\\Año\\t.fdb");
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBF[Base_Datos]\nRuta=A\xc3\xb1o.fdb\n")
            << QStringLiteral("Año.fdb");
    }
    void iniReadsAsWindowsDoes()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, ruta);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("zentaflo.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the buffered bytes, so the reader finds the whole content on disk.
        file.close();

        const IniFile ini(file.fileName());
        QVERIFY(ini.exists());
        QCOMPARE(ini.value(QStringLiteral("Base_Datos"), QStringLiteral("Ruta")), ruta);
    }

    void aMissingIniDoesNotExist()
    {
        const IniFile ini(QStringLiteral("/no/such/folder/zentaflo.ini"));
        QVERIFY(!ini.exists());
        QCOMPARE(ini.value(QStringLiteral("Base_Datos"), QStringLiteral("Ruta")), QString());
    }

    void scriptsSplitAsIsqlDoes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");

        QTest::newRow("plain") << QStringLiteral("select 1;\nselect 2;\n")
                               << QStringList{"select 1", "select 2"};
        QTest::newRow("no final terminator")
            << QStringLiteral("select 1") << QStringList{"select 1"};
        // A comment ahead of a statement stays in its text, while the comments after the last
        // statement yield nothing.
        QTest::newRow("terminators in comments")
            << QStringLiteral("-- a; b\nselect 1; /* c; d */\n/* only a comment; */")
            << QStringList{"-- a; b\nselect 1"};
        // The doubled quote in 'it''s; ok' does not end the string, so the semicolon after it is
        // still part of the value.
        QTest::newRow("terminators in strings and names")
            << QStringLiteral("insert into \"a;b\" values ('x;y', 'it''s; ok');")
            << QStringList{"insert into \"a;b\" values ('x;y', 'it''s; ok')"};
        // SET TERM lines switch the terminator and are not returned. With ^ in force the semicolon
        // after a = 1 stays inside the trigger, and the second SET TERM must itself end in ^.
        QTest::newRow("set term around a trigger")
            << QStringLiteral("/* header */\nSET TERM ^ ;\ncreate trigger t as begin a = 1; end^\n"
                              "SET TERM ; ^\nselect 1;")
            << QStringList{"create trigger t as begin a = 1; end", "select 1"};
    }
    void scriptsSplitAsIsqlDoes()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(SqlScript::statements(script), statements);
    }
};

QTEST_GUILESS_MAIN(StoreScriptsTest)
#include "StoreScriptsTest.moc"
