#pragma once

#include "system/AtomicFile.h"

namespace sorvane {

class RecordStore;

namespace forms {
struct FileForm;
}

/// What is written for a table, by the write-back and by every copy that stands in for it
/// (the recovery copy at the end, the copy a journal is replayed into): the data packet in
/// the given form with the live records in the file order, a new record where it was
/// inserted, whatever the view's order and filter. One producer, so that a copy never holds
/// other bytes than the file would have. The store must outlive the content.
AtomicFile::Content writtenContent(const RecordStore &store, const forms::FileForm &form);

} // namespace sorvane
