/*
 * Feeds FolderLayout::choose() a chosen folder, a program folder and a template folder, and
 * compares the kind and the three folders it answers with. initTestCase() builds one temporary
 * tree for all tests: a writable program folder, an installed prefix and a plain file. Each table
 * row names places in that tree by shorthand, which the test expands before it sets the XDG
 * variables and calls choose(). Those variables belong to the whole process, so each row sets or
 * unsets both. The last test works with real permission bits instead.
 */
#include "FolderLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// Which folders hold zentaflo.ini, the log and the templates. "Read-only" program folders are
// ones where creating a file fails for root too (CI runs as root, for whom permission bits
// mean nothing): /proc, and a file standing where the folder should be.
class FolderLayoutTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString sub(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(sub("program")));
        QVERIFY(QDir().mkpath(sub("prefix/bin")));
        QVERIFY(QDir().mkpath(sub("prefix/share/applications")));
        // Only the prefix tree has this entry. Its bin folder is as writable as "program", yet its
        // row expects the user's folders.
        QFile entry(sub("prefix/share/applications/trevasol.desktop"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        // Nothing can be created below a plain file, so rows use it as a program folder that
        // cannot be written.
        QFile notAFolder(sub("file"));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    }

    void choosesTheFolders_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("xdgConfig"); // "-" unset
        QTest::addColumn<QString>("xdgData");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("config"); // ~ home, @ the temporary folder
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("templates");

        // The kind column holds plain numbers; the test casts the layout's kind the same way
        // before comparing.
        const int chosen = int(FolderLayout::Kind::Chosen);
        const int portable = int(FolderLayout::Kind::Portable);
        const int user = int(FolderLayout::Kind::User);
        // The XDG folders are set and must be ignored here: a writable program folder holds
        // everything itself.
        QTest::newRow("writable program folder") << ""
                                                 << "@/program"
                                                 << "@/cfg"
                                                 << "@/dat" << portable << "@/program"
                                                 << "@/program"
                                                 << "@/program";
        // Settings and data part ways, each in a trevasol folder below its own variable, while the
        // templates stay in the folder passed as the third argument.
        QTest::newRow("read-only program folder, XDG set") << ""
                                                           << "/proc"
                                                           << "@/cfg"
                                                           << "@/dat" << user << "@/cfg/trevasol"
                                                           << "@/dat/trevasol"
                                                           << "@/plantillas";
        QTest::newRow("read-only program folder, XDG unset") << ""
                                                             << "/proc"
                                                             << "-"
                                                             << "-" << user << "~/.config/trevasol"
                                                             << "~/.local/share/trevasol"
                                                             << "@/plantillas";
        // "cfg" has no leading slash, so the result must equal that of the row with both variables
        // unset.
        QTest::newRow("relative XDG values are ignored") << ""
                                                         << "@/file"
                                                         << "cfg"
                                                         << "dat" << user << "~/.config/trevasol"
                                                         << "~/.local/share/trevasol"
                                                         << "@/plantillas";
        // A chosen folder takes all three roles, templates included. The setup never creates
        // "elegida", so choosing it must not depend on its being there already.
        QTest::newRow("--carpeta over a read-only program folder")
            << "@/elegida"
            << "/proc"
            << "@/cfg"
            << "@/dat" << chosen << "@/elegida"
            << "@/elegida"
            << "@/elegida";
        // The same answer as in the row above with a writable program folder: the choice outranks
        // it too.
        QTest::newRow("--carpeta over a writable program folder") << "@/elegida"
                                                                  << "@/program"
                                                                  << "-"
                                                                  << "-" << chosen << "@/elegida"
                                                                  << "@/elegida"
                                                                  << "@/elegida";
        QTest::newRow("installed copy, even where it could write")
            << ""
            << "@/prefix/bin"
            << "@/cfg"
            << "@/dat" << user << "@/cfg/trevasol"
            << "@/dat/trevasol"
            << "@/plantillas";
    }
    void choosesTheFolders()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, program);
        QFETCH(QString, xdgConfig);
        QFETCH(QString, xdgData);
        QFETCH(int, kind);
        QFETCH(QString, config);
        QFETCH(QString, data);
        QFETCH(QString, templates);
        // Replaces @ wherever it stands but ~ only at the start. "@/cfg" becomes the temporary
        // path plus "/cfg", while "cfg" and the empty text come back unchanged, so relative values
        // stay relative and no choice stays no choice.
        const auto expand = [&](QString path) {
            path.replace(QLatin1Char('@'), m_dir.path());
            return path.startsWith(QLatin1Char('~')) ? QDir::homePath() + path.mid(1) : path;
        };
        // "-" removes the variable, which is not the same as setting it to an empty text. Nothing
        // restores the old values, so later tests see those of the last row.
        const auto setEnv = [&](const char* name, const QString& value) {
            if (value == QLatin1String("-"))
                qunsetenv(name);
            else
                qputenv(name, expand(value).toLocal8Bit());
        };
        setEnv("XDG_CONFIG_HOME", xdgConfig);
        setEnv("XDG_DATA_HOME", xdgData);

        // The template folder is the same in every row and is expected back only where the kind is
        // User.
        const FolderLayout layout =
            FolderLayout::choose(expand(chosen), expand(program), expand("@/plantillas"));
        QCOMPARE(int(layout.kind), kind);
        QCOMPARE(layout.configFolder, expand(config));
        QCOMPARE(layout.dataFolder, expand(data));
        QCOMPARE(layout.templateFolder, expand(templates));
        // The probe leaves nothing behind.
        QCOMPARE(
            QDir(sub("program")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    void aFolderWithoutWriteBitsIsReadOnlyForOrdinaryUsers()
    {
        if (geteuid() == 0)
            QSKIP("root writes whatever the permission bits say");
        QVERIFY(QDir().mkpath(sub("locked")));
        // Read and execute without write: the folder can be listed and entered, but no file can be
        // created in it.
        QVERIFY(QFile::setPermissions(sub("locked"), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(!FolderLayout::canCreateFiles(sub("locked")));
        QCOMPARE(FolderLayout::choose({}, sub("locked"), {}).kind, FolderLayout::Kind::User);
        // Gives the owner's write bit back, so the folder is an ordinary one again when the
        // temporary tree is removed.
        QFile::setPermissions(sub("locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(FolderLayoutTest)
#include "FolderLayoutTest.moc"
