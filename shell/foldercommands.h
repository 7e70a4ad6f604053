#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace kx {

class Dataset;

// The folder commands on the rows of the view's dataset (dtMainHdr with the view's update and
// delete statements). Each post and delete is committed at once; failures are shown through
// the prompter. The return value tells the caller whether to read the view again.
namespace FolderCommands {

// One row: the focused one. A row whose KEYID is 1000 or less never goes to the recycle bin.
bool sendTo(Dataset &ds, int target);

// Every row of the dataset, first to last, whatever the grid shows, except rows that `moves`
// (when given) keeps where they are. The loop stops at the first protected row (recycle-bin
// target) or the first refused post; rows moved before it stay moved.
bool sendAllTo(Dataset &ds, int target, const std::function<bool(int row)> &moves = {});

// Runs the dataset's delete statement once (all recycle-bin rows of the view's table or
// document kind), without a question. Nothing happens when the view has no rows.
bool emptyRecycleBin(Dataset &ds);

} // namespace FolderCommands

} // namespace kx
