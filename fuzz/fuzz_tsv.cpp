// Any bytes given to the TSV and CSV readers end in a table or one sorvane::Error, and what
// they read is written back the same way.

#include "dataset/forms/FormRegistry.h"
#include "system/Error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void roundTrip(const sorvane::forms::FileForm &form, const QByteArray &bytes)
{
    try {
        const sorvane::TableData table = form.read(bytes);
        const QByteArray written = form.write(table);
        // Written text is canonical: reading and writing it again changes nothing.
        if (form.write(form.read(written)) != written)
            std::abort();
    } catch (const sorvane::Error &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    roundTrip(sorvane::forms::FormRegistry::tsv(), bytes);
    roundTrip(sorvane::forms::FormRegistry::csv(), bytes);
    return 0;
}
