#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// Read access to the entries of a ZIP package (.xlsx, .ods). Entry names are matched without
// regard to case, as OPC part names are. Every read is bounded by a caller's limit on the
// inflated size, checked against what is actually inflated, not what the entry declares.
// Raises WorkbookError for a missing, damaged, encrypted or oversized entry.
class ZipArchive
{
public:
    explicit ZipArchive(const QString& path);
    // A package already in memory (fuzzing, tests); fileName only names it in messages.
    ZipArchive(QByteArray contents, const QString& fileName);
    ~ZipArchive();

    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The file as messages name it: the path as given (WorkbookError::fileLabel).
    const QString& fileName() const;
    // The message for a package that is damaged or not a workbook; detail says where.
    QString damagedMessage(const QString& detail) const;

    bool contains(const QString& name) const;
    QByteArray read(const QString& name, qint64 maxSize) const;

    // Hands the inflated entry to consume in successive chunks; consume returns false to stop
    // early. Inflating runs on a second thread, ahead of the consumer by a few chunks.
    using Consumer = std::function<bool(const char* data, qsizetype size)>;
    void stream(const QString& name, qint64 maxSize, const Consumer& consume) const;

private:
    class Entry;
    class Handle;
    std::unique_ptr<Handle> m_handle;
};
