// Writes the seed corpora of the .xls fuzzers: each .xls file given is copied whole into
// <corpus>/xls and its Workbook (or Excel 5.0/95 Book) stream alone into <corpus>/xls_stream;
// a bare Excel 2.x-4.0 file is its own stream.
// Usage: xls_stream_seeds <corpus> file.xls...
#include "GsfSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: xls_stream_seeds <corpus> file.xls...\n");
        return 2;
    }
    GsfSupport::init();
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    corpus.mkpath(QStringLiteral("xls"));
    corpus.mkpath(QStringLiteral("xls_stream"));
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        const QString name = QFileInfo(path).fileName();
        QFile::remove(corpus.filePath(QStringLiteral("xls/") + name));
        QFile::copy(path, corpus.filePath(QStringLiteral("xls/") + name));

        GObjectPtr<GsfInput> input(gsf_input_stdio_new(argv[i], nullptr));
        GObjectPtr<GsfInfile> ole(input ? gsf_infile_msole_new(input.get(), nullptr) : nullptr);
        GObjectPtr<GsfInput> stream(ole ? gsf_infile_child_by_name(ole.get(), "Workbook")
                                        : nullptr);
        if (ole && !stream) // Excel 5.0/95
            stream.reset(gsf_infile_child_by_name(ole.get(), "Book"));
        if (!ole && input) // Excel 2.x to 4.0: the file is the stream
            stream = std::move(input);
        if (!stream)
            continue; // an encrypted or damaged file seeds only the whole-file fuzzer
        gsf_input_seek(stream.get(), 0, G_SEEK_SET);
        const gsf_off_t size = gsf_input_size(stream.get());
        QByteArray bytes(qsizetype(size), '\0');
        if (!gsf_input_read(stream.get(), size_t(size), reinterpret_cast<guint8*>(bytes.data())))
            continue;
        QFile seed(corpus.filePath(QStringLiteral("xls_stream/") + name));
        if (seed.open(QIODevice::WriteOnly))
            seed.write(bytes);
    }
    return 0;
}
