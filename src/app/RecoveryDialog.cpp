#include "app/RecoveryDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace melonta {

RecoveryDialog::RecoveryDialog(const QList<RecoveryEntry> &entries, QWidget *parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("恢复简谱"));
    setObjectName(QStringLiteral("recoveryDialog"));
    auto *layout = new QVBoxLayout(this);
    const QString prompt = QStringLiteral("程序上次没有正常退出。以下简谱有自动保存的内容，请选择要恢复的简谱：");
    auto *label = new QLabel(prompt, this);
    label->setWordWrap(true);
    label->setAccessibleName(prompt);
    layout->addWidget(label);

    m_list->setAccessibleName(QStringLiteral("可恢复的简谱"));
    for (const RecoveryEntry &entry : entries) {
        auto *item = new QListWidgetItem(describe(entry), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    layout->addWidget(m_list);

    auto *buttons = new QDialogButtonBox(this);
    auto *restore = buttons->addButton(QStringLiteral("恢复"), QDialogButtonBox::AcceptRole);
    auto *discard = buttons->addButton(QStringLiteral("放弃"), QDialogButtonBox::RejectRole);
    restore->setAccessibleName(QStringLiteral("恢复"));
    discard->setAccessibleName(QStringLiteral("放弃"));
    restore->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 300);
}

QString RecoveryDialog::describe(const RecoveryEntry &entry)
{
    const QString where = entry.scorePath.isEmpty() ? QStringLiteral("未保存过的新简谱") : entry.scorePath;
    return QStringLiteral("%1（%2）  自动保存于 %3")
        .arg(entry.name, where, entry.savedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QList<int> RecoveryDialog::chosen() const
{
    QList<int> indexes;
    if (result() != QDialog::Accepted)
        return indexes;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            indexes.append(i);
    return indexes;
}

} // namespace melonta
