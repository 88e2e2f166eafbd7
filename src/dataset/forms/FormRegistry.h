#pragma once

#include "dataset/forms/FileForm.h"

namespace sorvane::forms {

/// Every file form the program and the tool know, in the order content detection tries
/// them: binary and XML data packets, TSV and CSV text, dictd and StarDict dictionaries.
class FormRegistry {
public:
    static const std::vector<const FileForm *> &forms();

    static const FileForm &binary();
    static const FileForm &xml();
    static const FileForm &tsv();
    static const FileForm &csv();
    static const FileForm &dictd();
    static const FileForm &starDict();

    /// The form of that name ("binary", "xml", "tsv", "csv", "dictd", "stardict").
    static const FileForm &byName(QStringView name);
    /// The form whose suffix ends the file name, compared without regard to case; nullptr
    /// when none does.
    static const FileForm *bySuffix(const QString &fileName);
    /// As bySuffix(), among the forms of one kind.
    static const FileForm *bySuffix(const QString &fileName, FileForm::Kind kind);
    /// The suffixes of the forms of one kind, in registry order.
    static QStringList suffixesOf(FileForm::Kind kind);
    /// The first form that recognises the bytes; nullptr when none does.
    static const FileForm *byContent(QByteArrayView bytes);

    /// The form the program writes its dictionary in: the data packet form named by the
    /// file's suffix, the binary packet for every other name.
    static const FileForm &writeBackForm(const QString &fileName);
    /// The data packet form of the bytes, or throws the damaged packet's error.
    static const FileForm &packetForm(QByteArrayView bytes);
    /// As packetForm(bytes), from the first bytes of the source.
    static const FileForm &packetForm(const ByteSource &source);
    /// A data packet of either form, told by its content; throws as packetForm() does, or
    /// the form's error for a damaged packet. Nothing is half-read.
    static TableData readPacket(const ByteSource &source);
    /// As readPacket(source), from bytes in memory.
    static TableData readPacket(const QByteArray &bytes);
    /// "*.suffix" for the data packet forms: each form's main suffix first, then the others.
    static QStringList packetNameFilters();
};

} // namespace sorvane::forms
