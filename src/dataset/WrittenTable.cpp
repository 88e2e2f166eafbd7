#include "dataset/WrittenTable.h"

#include "dataset/RecordStore.h"
#include "dataset/forms/FileForm.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace sorvane {

AtomicFile::Content writtenContent(const RecordStore &store, const forms::FileForm &form)
{
    // The packet holds the records in id order; after an insertion in the middle of the file
    // order the table is written from a copy in that order, made once however many times the
    // content is written (an in-place rewrite writes it twice).
    auto inFileOrder = std::make_shared<std::optional<TableData>>();
    return [&store, &form, inFileOrder](const BlockOutput::Sink &sink) {
        const std::vector<RecordId> &order = store.fileOrder();
        if (!*inFileOrder && !std::is_sorted(order.begin(), order.end()))
            *inFileOrder = store.table().copyInOrder(order);
        form.write(*inFileOrder ? **inFileOrder : store.table(), sink);
    };
}

} // namespace sorvane
