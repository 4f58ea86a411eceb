// A recording's file on Windows: written through, kept or emptied as asked,
// and nothing but a regular file written.

#include "trend/RecordFile.h"
#include "trend/RecordFileProblem.h"
#include "trend/Recording.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using trend::RecordFile;
using trend::RecordFileProblem;

namespace {

// Checks on a real Windows file system that RecordFile writes appended text out on Flush and
// Close, empties a file only on Truncate, and on Abandon removes only a file its own Open created.
// It also checks that Open refuses a folder, the NUL device and a path whose folder is missing,
// each with the message text of the matching RecordFileProblem. Finally it checks that Recording's
// start error names the CSV path with native separators. Content reads a file through a separate
// handle and returns a marker text when the file cannot be opened, so a failed comparison shows
// that marker.
QByteArray Content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

}  // namespace

class RecordFileOnWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void writesThroughAndEmptiesOnlyWhenAsked()
    {
        QTemporaryDir dir;
        // QTemporaryDir removes the folder and everything in it when it goes out of scope.
        const QString path = dir.filePath(QStringLiteral("status.csv"));
        {
            RecordFile file(path);
            QVERIFY(file.Open());
            file.Append("a\n");
            QVERIFY(file.Flush());
            // A pendingBytes of 0 after Flush means nothing is left buffered in the object.
            QCOMPARE(file.pendingBytes(), 0);
            // Content opens a second handle while RecordFile still holds the file, so this also
            // checks that the file can be read during writing.
            QCOMPARE(Content(path), QByteArray("a\n"));  // readable while it is written
            file.Append("b\n");
            // "b\n" was never flushed, so Close has to write it; on failure ErrorText goes into
            // the message.
            QVERIFY2(file.Close(), qPrintable(file.ErrorText()));
        }
        QCOMPARE(Content(path), QByteArray("a\nb\n"));
        {
            // Opening changes nothing; abandoning a file it did not create leaves it.
            RecordFile file(path);
            QVERIFY(file.Open());
            file.Abandon();
        }
        // The file still holds "a\nb\n" after the second Open and Abandon.
        QCOMPARE(Content(path), QByteArray("a\nb\n"));
        {
            RecordFile file(path);
            QVERIFY(file.Open());
            // Truncate empties the existing "a\nb\n", so only "c\n" remains after Close.
            QVERIFY(file.Truncate());
            file.Append("c\n");
            QVERIFY(file.Close());
        }
        QCOMPARE(Content(path), QByteArray("c\n"));
    }

    void abandoningRemovesTheFileItCreated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("traffic.txt"));
        RecordFile file(path);
        QVERIFY(file.Open());
        // The file exists right after Open, before anything is appended, so this Open created it.
        QVERIFY(QFile::exists(path));
        file.Abandon();
        QVERIFY(!QFile::exists(path));
    }

    void refusesWhatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("name");  // in a fresh folder; empty: the folder itself
        QTest::addColumn<RecordFileProblem>("problem");
        QTest::newRow("a folder") << QString() << RecordFileProblem::IsFolder;
        QTest::newRow("a device") << QStringLiteral("NUL") << RecordFileProblem::IsDevice;
        QTest::newRow("in a folder that is not there") << QStringLiteral("gone/status.csv")
                                                       << RecordFileProblem::NoFolder;
    }

    void refusesWhatIsNoRegularFile()
    {
        QFETCH(QString, name);
        QFETCH(RecordFileProblem, problem);
        QTemporaryDir dir;
        // NUL is used as it stands, not inside the folder; an empty name makes the path the folder
        // itself, and any other name is joined under the fresh folder.
        const QString path = name == QLatin1String("NUL") ? name : name.isEmpty() ? dir.path() : dir.filePath(name);
        RecordFile file(path);
        QVERIFY(!file.Open());
        // The expected text comes from the same problem with an empty second field; startsWith
        // lets the real message go on past it.
        const QString expected = trend::RecordFileFailure{problem, {}}.Text();
        QVERIFY2(file.ErrorText().startsWith(expected), qPrintable(file.ErrorText() + " / " + expected));
    }

    void theOperatorsMessageNamesTheFileAsWindowsDoes()
    {
        QTemporaryDir dir;
        // "gone" is never created, so the CSV under it cannot be made.
        const QString base = dir.filePath(QStringLiteral("gone/run"));
        trend::Recording recording(base, 0, "header");
        QString error;
        QVERIFY(!recording.Start(&error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(trend::Recording::CsvPath(base))), qPrintable(error));
        // With no forward slash anywhere, every separator in the message must be a backslash.
        QVERIFY2(!error.contains(QLatin1Char('/')), qPrintable(error));
    }
};

QTEST_MAIN(RecordFileOnWindowsTest)
#include "tst_record_file_win.moc"
