/*
 * Follows messages and progress to where they come out: MSG_Simple() and ProgressScope into a
 * RecordingOperator, which takes the calls once it is constructed, and StderrOperator into a real
 * stream whose bytes are compared exactly. The current operator is global, so the test that
 * installs one with setOperator() removes it again before the object dies.
 */
#include "Messages.h"

#include "RecordingOperator.h"

#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

class MessagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindsGiveTheirCaptionsAndAnswers()
    {
        RecordingOperator op;
        QVERIFY(!MSG_Simple(QStringLiteral("a"), 1));
        // Kind 2 is the question, and its result is the queued answer; kinds 1 and 3 give false
        // with nothing queued.
        op.queueAnswer(true);
        QVERIFY(MSG_Simple(QStringLiteral("b"), 2));
        op.queueAnswer(false);
        QVERIFY(!MSG_Simple(QStringLiteral("c"), 2));
        QVERIFY(!MSG_Simple(QStringLiteral("d"), 3));
        // Kind 7 matches no box: it answers false and leaves no line, so five calls make the four
        // lines below.
        QVERIFY(!MSG_Simple(QStringLiteral("e"), 7));
        QCOMPARE(op.lines(), (QStringList{"Advertencia: a", "Confirmación: b", "Confirmación: c",
                                          "Información: d"}));
        QCOMPARE(op.boxes().at(0).icon, MessageIcon::Warning);
        QCOMPARE(op.boxes().at(3).icon, MessageIcon::Information);
    }

    // A terminal sees one line rewritten in place, a few times a second, naming its step and
    // cleared before a box; a file or a pipe sees the boxes only. A box is one line whatever
    // its text holds: control characters are written as the log writes them.
    void progressIsOneLineOnATerminalAndNothingElsewhere_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QByteArray>("expected");
        // Each update starts with \r and clears the rest of the line with \x1b[K; \r\x1b[K alone
        // wipes it before the box. After the step ends, "0 de 4" stands without a name.
        QTest::newRow("terminal") << true
                                  << QByteArray("\rGuardar: 0 de 39,401\x1b[K"
                                                "\rGuardar: 39,401 de 39,401\x1b[K\r\x1b[K"
                                                "Aviso: listo \\x1b[31m\\nAviso: falso\\x07\n"
                                                "\r0 de 4\x1b[K\r\x1b[K");
        QTest::newRow("file") << false
                              << QByteArray("Aviso: listo \\x1b[31m\\nAviso: falso\\x07\n");
    }
    void progressIsOneLineOnATerminalAndNothingElsewhere()
    {
        QFETCH(bool, terminal);
        int reader = -1;
        std::FILE* out = nullptr;
        if (terminal) {
            // The test reads from this end and the operator writes to the other. O_NOCTTY keeps
            // the pair from becoming the test's controlling terminal.
            reader = posix_openpt(O_RDWR | O_NOCTTY);
            QVERIFY(reader >= 0 && grantpt(reader) == 0 && unlockpt(reader) == 0);
            const int side = open(ptsname(reader), O_RDWR | O_NOCTTY);
            QVERIFY(side >= 0);
            termios raw{};
            tcgetattr(side, &raw);
            cfmakeraw(&raw); // the bytes as written, without newline translation
            tcsetattr(side, TCSANOW, &raw);
            out = fdopen(side, "w");
        } else {
            out = std::tmpfile();
            // The duplicate shares its file position with out, which is why the reading below
            // first goes back to the start.
            reader = dup(fileno(out));
        }
        QVERIFY(out);
        {
            StderrOperator op(out);
            setOperator(&op);
            {
                ProgressStep step(QStringLiteral("Guardar"));
                op.showProgress(0, 39401);
                for (int row = 1; row <= 39401; ++row)
                    op.showProgress(row, 39401); // too soon to show, except the last row
                op.showMessage("Aviso", "listo \x1b[31m\nAviso: falso\a", MessageIcon::Information,
                               false);
            }
            op.showProgress(0, 4);
            // A total of 0 ends the display and wipes the line. The second call finds nothing
            // shown and must add no bytes.
            op.showProgress(0, 0);
            op.showProgress(0, 0);
            // Removed while op still exists, so no pointer to a dead operator remains.
            setOperator(nullptr);
        }
        std::fflush(out);
        QByteArray written;
        if (terminal) {
            // The writing end is still open here, so a blocking read would wait forever once the
            // data is used up; this way it fails and ends the loop.
            fcntl(reader, F_SETFL, O_NONBLOCK);
            char buffer[256];
            for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
                written.append(buffer, n);
        } else {
            lseek(reader, 0, SEEK_SET);
            char buffer[256];
            for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
                written.append(buffer, n);
        }
        std::fclose(out);
        close(reader);
        QTEST(written, "expected");
    }

    // A reason from the store or the system goes on the next line, escaped as the text is.
    void aReasonGoesOnItsOwnLine()
    {
        std::FILE* out = std::tmpfile();
        QVERIFY(out);
        StderrOperator op(out);
        op.showMessageWithReason("Advertencia", "sin\nconexion", "motivo\x1b[2J\nfalso",
                                 MessageIcon::Warning, false);
        // Flushes what was written and allows the stream to change from writing to reading.
        std::rewind(out);
        char buffer[256] = {};
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
        std::fclose(out);
        QCOMPARE(QByteArray(buffer, qsizetype(n)),
                 QByteArray("Advertencia: sin\\nconexion\nmotivo\\x1b[2J\\nfalso\n"));
    }

    void aProgressScopeEndsTheDisplayHoweverTheLoopEnds()
    {
        RecordingOperator op;
        // Leaves after two of three steps, so the scope ends by unwinding and not by reaching its
        // total.
        try {
            ProgressScope progress(3);
            progress.step();
            progress.step();
            throw 1;
        } catch (int) {
        }
        using P = std::pair<qint64, qint64>;
        // The constructor reports {0, 3}, each step one more, and the destructor the closing {0,
        // 0}. Events are processed once per step, not at the start or the end.
        QCOMPARE(op.progress(), (QList<P>{{0, 3}, {1, 3}, {2, 3}, {0, 0}}));
        QCOMPARE(op.eventsProcessed(), 2);
    }
};

QTEST_GUILESS_MAIN(MessagesTest)
#include "MessagesTest.moc"
