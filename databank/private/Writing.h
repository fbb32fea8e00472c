#pragma once

#include <functional>
#include <string>

#include "platform/Rewrite.h"
#include "platform/WriterLock.h"

// How the store's writers change a databank that other programs share.
namespace Data {

// The writers' lock of the databank at the resolved `path`, held for the
// whole of one write (reading included). What must run under it takes it as
// a parameter (`const WriteLock&`), so that a write without the lock does
// not compile. Waiting is logged, about once a
// second, as "!!! Lock conflict [path] Waiting...", and a write without the
// lock, or with one that does not reach other machines, as
// "!!! Lock warning [path] " and why.
class WriteLock {
 public:
  explicit WriteLock(const std::string& path);

 private:
  platform::WriterLock lock_;
};

// Waits for the databank's swap path as AllocateSwap does and claims it for
// the existing file at `path` in one step; a claim that finds the path taken
// goes back to the wait. A second name of the databank found there is taken
// over at once. Returns the swap path, or "" where another user's name in a
// shared folder stays at it: the rewrite goes on without a swap name then,
// as the writers' lock keeps the system's other writers out. Called under
// the writers' lock.
std::string WaitAndClaimSwap(const WriteLock& held, const std::string& databank, const std::string& path);

// Whether the swap path of the databank at `path` is a second name of its
// file: what a claim leaves when its rewrite was cut short.
bool SwapPathIsSecondName(const std::string& path);

// Where the databank's file is missing and a swap file under its name holds
// its old content, waits for that swap file as for any other and, when it
// outlives the wait, makes it the databank again.
void RecoverMissingDatabank(const std::string& databank, const std::string& path);

// Rewrites the existing databank at `path` from the lines that `keep`
// accepts, then `tail`, through its claimed swap path: readers and a crash
// see the old content or the new.
platform::RewriteSerials RewriteDatabank(const WriteLock& held, const std::string& databank,
                                         const std::string& path,
                                         const std::function<bool(std::string_view)>& keep,
                                         const std::string& tail);

// Replaces (or creates) the databank at the resolved `path` with `text` in one
// step, claiming its swap path first when the file exists. Returns the file
// serial of the new file.
int ReplaceDatabankText(const WriteLock& held, const std::string& databank, const std::string& path,
                        const std::string& text);

}  // namespace Data
