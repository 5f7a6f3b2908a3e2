// Writes the seed corpora of the .xls fuzzers: each .xls file given is copied whole into
// <corpus>/xls and its Workbook stream alone into <corpus>/xls_stream.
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
        if (!stream)
            continue; // an encrypted or damaged file seeds only the whole-file fuzzer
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
