/*
 * Collects the shell's set and remove lines between begin and commit into one Data::ApplyBatch
 * call. Take routes each line by its first word. Begin maps DB and opens the batch. Set and remove
 * are parsed, checked against the batch and queued. Commit or rollback empties the state and
 * closes it. Void records the first refused line inside an open batch, so that commit writes
 * nothing; End reports a batch still open when input runs out.
 */
#include "cli/ShellBatch.h"

#include <optional>

#include "cli/Commands.h"
#include "cli/PathArguments.h"
#include "platform/Text.h"

namespace cli {

namespace {

// Writes one problem line after `prefix` and gives kRejected, the outcome of a refused line.
Outcome Reject(std::ostream& err, const std::string& prefix, const std::string& text) {
  err << prefix << text << "\n";
  return Outcome::kRejected;
}

}  // namespace

// Reads the first word, so `words` must not be empty; while a batch is open every line is the
// batch's, which is how other commands inside it get refused.
bool ShellBatch::Takes(const std::vector<std::string>& words) const {
  const std::string& name = words.front();
  return open_ || name == "begin" || name == "commit" || name == "rollback";
}

Outcome ShellBatch::Take(const std::vector<std::string>& words, long line, std::ostream& out,
                         std::ostream& err, const std::string& prefix) {
  const std::string& name = words.front();
  if (name == "begin") {
    // A second begin is refused and also voids the batch that stays open.
    if (open_)
      return Void(
          line, Reject(err, prefix, "begin: the batch begun on line " + std::to_string(begun_) + " is open"));
    if (words.size() != 2) return Reject(err, prefix, "begin: takes one DB (usage: begin DB)");
    try {
      // As DB of set and remove is taken, so that the two compare.
      databank_ = TakePathArgument(words[1], err, prefix);
    } catch (const std::exception& error) {
      err << prefix << "begin: " << error.what() << "\n";
      return Outcome::kFailed;
    }
    open_ = true;
    begun_ = line;
    return Outcome::kDone;
  }
  if (!open_) return Reject(err, prefix, name + ": no batch is open (begin DB opens one)");
  if (name == "rollback" || name == "commit") {
    if (words.size() != 1) return Void(line, Reject(err, prefix, name + ": takes no words"));
    // The state is moved out and cleared before the outcome is known, so the batch closes whether
    // it is committed, fails or is rolled back; clear is needed since a moved-from vector is not
    // guaranteed empty.
    std::vector<Data::BatchChange> changes = std::move(changes_);
    std::vector<Data::BatchCondition> conditions = std::move(conditions_);
    changes_.clear();
    conditions_.clear();
    open_ = false;
    long voided = voided_;
    voided_ = 0;
    if (name == "rollback") return Outcome::kDone;
    if (voided != 0) {
      err << prefix << "commit: nothing of the batch begun on line " << begun_ << " was written: line "
          << voided << " in it was refused\n";
      return Outcome::kFailed;
    }
    try {
      Data::BatchOutcome outcome = Data::ApplyBatch(databank_, changes, conditions);
      // Only a failed condition names its key: --if-absent on a key holding x reports it holds "x"
      // and gives kConditionFailed (4).
      if (!outcome.applied && !outcome.key.empty()) {
        err << prefix << "commit: condition not met: " << outcome.key
            << (outcome.found.empty() ? " is absent" : " holds \"" + outcome.found + "\"") << "\n";
        return Outcome::kConditionFailed;
      }
    } catch (const std::exception& error) {
      err << prefix << "commit: " << error.what() << "\n";
      return Outcome::kFailed;
    }
    return Outcome::kDone;
  }
  if (name != "set" && name != "remove")
    return Void(line,
                Reject(err, prefix,
                       name + ": only set and remove of " + databank_ + " stand between begin and commit"));
  Outcome outcome = Outcome::kDone;
  std::optional<ParsedCommand> parsed = ParseCommand(words, out, err, prefix, outcome);
  if (!parsed) return outcome == Outcome::kDone ? outcome : Void(line, outcome);  // (--help: no fault)
  bool setting = name == "set";
  // Set takes DB KEY VALUE and remove DB KEY, so words[0] is the databank and words[1] the key.
  Flagged given = SplitFlags(parsed->values, setting ? 3 : 2);
  // The same databank by another spelling (letter case, a name of the
  // program folder and its full path) is the batch's, as the store finds it.
  if (!platform::EqualsIgnoringCase(Data::ResolveDatabank(given.words[0]), Data::ResolveDatabank(databank_)))
    return Void(line, Reject(err, prefix,
                             name + ": " + given.words[0] + " is not the batch's databank " + databank_));
  if (given.Has("--if-value") && given.Has("--if-absent"))
    return Void(line, Reject(err, prefix, name + ": --if-value and --if-absent exclude each other"));
  if (platform::Trim(given.words[1]).empty())
    return Void(line, Reject(err, prefix, name + ": KEY is empty or blank"));
  // Conditions and changes are only queued here; ApplyBatch checks them at commit, and a remove's
  // value "" makes it a removal there.
  if (given.Has("--if-value")) conditions_.push_back({given.words[1], given.Value("--if-value")});
  if (given.Has("--if-absent")) conditions_.push_back({given.words[1], ""});
  changes_.push_back({given.words[1], setting ? given.words[2] : ""});
  return Outcome::kDone;
}

Outcome ShellBatch::Void(long line, Outcome outcome) {
  // Only the first refused line is kept, for commit's message; with no batch open nothing is
  // marked.
  if (open_ && voided_ == 0) voided_ = line;
  return outcome;
}

Outcome ShellBatch::End(std::ostream& err) {
  // An open batch at the end gives kFailed (1); its queued changes are never applied.
  if (!open_) return Outcome::kDone;
  err << "nuvik: the batch begun on line " << begun_ << " was not committed: nothing of it was written\n";
  return Outcome::kFailed;
}

}  // namespace cli
