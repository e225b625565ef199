#pragma once
// The data-collection library's data object: Open, Close, GetData and the event OnNewData, raised
// on the host's thread. The control sets OnNewData when it assigns the object to its member.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/table.h"

namespace qmv::datalib {

class DataObject {
 public:
  virtual ~DataObject() = default;
  // Connects to "source!range,range,..."; Fault when the item is malformed or the source refused.
  virtual void Open(const std::string& item, std::int32_t reserved0, std::int32_t reserved5000) = 0;
  virtual void Close() = 0;
  // Fills `result` with the cells of range `kind`, indexed (column - first, row - first); rows
  // ordered by column offset `order`, largest first (-1: file order). Fault when it cannot.
  virtual void GetData(std::int32_t kind, Table& result, std::int32_t order, std::int32_t one,
                       std::int32_t zero) = 0;
  // The requests of one update may share one look at the source between these two calls, so that
  // they deliver from the same state of it; a library that looks anew each time ignores them.
  virtual void BeginRequests() {}
  virtual void EndRequests() {}

  std::function<void()> OnNewData;
};

class Library {
 public:
  virtual ~Library() = default;
  // A new data object; Fault when the library cannot create one.
  virtual std::unique_ptr<DataObject> create() = 0;
  // The names of the sources an item can name, in name order.
  virtual std::vector<std::string> sources() const = 0;
};

}  // namespace qmv::datalib
