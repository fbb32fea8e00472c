#pragma once

#include <QInputDialog>
#include <functional>
#include <string>

namespace explorer {

// The question for one text: a line, or for a long text a wrapped box of
// its own, where Return accepts as in a line and Shift+Return breaks the
// line. An answer that `accepts` turns down keeps the dialog open with what
// was typed (`accepts` tells the user why).
class TextDialog : public QInputDialog {
 public:
  using Accepts = std::function<bool(const std::string& answer)>;
  TextDialog(QWidget* parent, Accepts accepts);

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  Accepts accepts_;
};

}  // namespace explorer
