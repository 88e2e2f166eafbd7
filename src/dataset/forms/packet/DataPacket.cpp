/*
 * Maps the two packet forms to the registry's file forms by name, and sends reading and writing
 * through the registry entry for each form. kNames must list the names in PacketForm's order,
 * since an enum value is used directly as an index into it.
 */
#include "dataset/forms/packet/DataPacket.h"

#include "dataset/forms/FormRegistry.h"
#include "system/MemoryBytes.h"

#include <algorithm>
#include <iterator>

namespace sorvane::packet {

namespace {

// The registry's names of the packet forms, in the order of PacketForm.
constexpr QStringView kNames[] = {u"binary", u"xml"};

PacketForm packetFormOf(const forms::FileForm &form)
{
    // The position of the registry form's name in kNames is taken as the PacketForm value.
    return PacketForm(std::find(std::begin(kNames), std::end(kNames), form.name) -
                      std::begin(kNames));
}

const forms::FileForm &fileForm(PacketForm form)
{
    return forms::FormRegistry::byName(kNames[int(form)]);
}

} // namespace

PacketForm formForFileName(const QString &fileName)
{
    return packetFormOf(forms::FormRegistry::writeBackForm(fileName));
}

PacketForm detectForm(const QByteArray &bytes)
{
    return packetFormOf(forms::FormRegistry::packetForm(bytes));
}

TableData readPacket(const QByteArray &bytes)
{
    return readPacket(MemoryBytes(bytes));
}

TableData readPacket(const ByteSource &source)
{
    const forms::FileForm &form = forms::FormRegistry::packetForm(source);
    // A form with a piecewise reader reads from the source directly; any other form first reads
    // all the bytes into memory.
    return form.readPieces ? form.readPieces(source) : form.read(source.readAll(), {});
}

QByteArray writePacket(const TableData &table, PacketForm form)
{
    // The in-memory writer returns a list of outputs, and the packet is the bytes of the first
    // one.
    return fileForm(form).write(table, {}).front().bytes;
}

void writePacket(const TableData &table, PacketForm form, const BlockOutput::Sink &sink)
{
    fileForm(form).writePieces(table, sink);
}

} // namespace sorvane::packet
