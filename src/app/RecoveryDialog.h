#pragma once
// Asked at start when a crash left recovery files: the scores with their
// names, files and times, each with a check box, and "恢复" (restore the
// checked ones) or "放弃" (remove them all).

#include "score/RecoveryStore.h"

#include <QDialog>

class QListWidget;

namespace melonta {

class RecoveryDialog final : public QDialog {
    Q_OBJECT
public:
    RecoveryDialog(const QList<RecoveryEntry> &entries, QWidget *parent = nullptr);
    // The checked entries, by index, after "恢复"; empty after "放弃".
    QList<int> chosen() const;
    // One line of the list: name, file and time.
    static QString describe(const RecoveryEntry &entry);

private:
    QListWidget *m_list;
};

} // namespace melonta
