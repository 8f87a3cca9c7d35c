#include "parts/ui/CPropDcPage.h"

#include "controls/CommandIds.h"
#include "document/Colour.h"
#include "document/FontMapping.h"
#include "document/UserMessages.h"
#include "parts/PartProperties.h"
#include "parts/PartRenderer.h"
#include "parts/PictureStore.h"
#include "parts/ScorePart.h"
#include "parts/ui/CSbFontDialog.h"
#include "parts/ui/NoteInputEdit.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace melonta {

namespace {

// The working copy drawn at one pixel per unit, its top-left corner five
// pixels inside the outlined frame.
class PartPreview final : public QWidget {
public:
    PartPreview(const ScorePart &part, const PictureStore &pictures, int32_t pageHeight, QWidget *parent)
        : QWidget(parent)
        , m_part(part)
        , m_pictures(pictures)
        , m_pageHeight(pageHeight)
    {
        setAccessibleName(QStringLiteral("预览"));
        setMinimumSize(240, 120);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setClipRect(rect().adjusted(1, 1, -1, -1));
        painter.translate(-(m_part.rect.left - 5), -(m_part.rect.top - 5));
        PartDrawContext context;
        context.device = DeviceKind::Screen;
        context.pictures = &m_pictures;
        context.pageHeight = m_pageHeight;
        PartRenderer(context).drawContent(painter, m_part);
    }

private:
    const ScorePart &m_part;
    const PictureStore &m_pictures;
    int32_t m_pageHeight;
};

QIcon swatch(uint32_t colour)
{
    QPixmap pixmap(36, 14);
    pixmap.fill(toQColor(colour));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}

} // namespace

QStringList CPropDcPage::pictureFilters()
{
    // The display names keep their tab characters as the entries were
    // always written.
    return {
        QStringLiteral("位图文件(*.bmp)"),
        QStringLiteral("JPEG(*.JPG *.JPEG *.JPE *.JFIF)"),
        QStringLiteral("\t\tGIF(*.GIF)"),
        QStringLiteral("TIFF(*.TIF *.TIFF)"),
        QStringLiteral("PNG(*.PNG)"),
        QStringLiteral("ICO(*.ICO)"),
        QStringLiteral("\t\tWMF(*.WMF)"),
        QStringLiteral(
            "所有图片文件(*.BMP *.JPG *.JPEG *.JPE *.JFIF *.GIF *.TIF *.TIFF *.PNG *.ICO *.WMF *.EMF *.Exif)"),
        QStringLiteral("\t\t所有文件(*.*)(*)"),
    };
}

CPropDcPage::CPropDcPage(ScorePart &workingCopy, PictureStore &pictures, int32_t pageHeight, QWidget *parent)
    : QWidget(parent)
    , m_part(workingCopy)
    , m_pictures(pictures)
{
    setAccessibleName(QStringLiteral("外观"));
    m_textLabel = new QLabel(QStringLiteral("文本内容:"), this);
    m_text = new NoteInputEdit(this);
    m_text->setAccessibleName(QStringLiteral("文本内容"));
    m_textLabel->setBuddy(m_text);
    m_textColour = new QPushButton(this);
    m_textColour->setAccessibleName(QStringLiteral("文本颜色"));
    m_lineWidth = new QSpinBox(this);
    m_lineWidth->setRange(0, PartProperties::kMaxLineWidth);
    m_lineWidth->setAccessibleName(QStringLiteral("线条宽度"));
    m_lineColour = new QPushButton(this);
    m_lineColour->setAccessibleName(QStringLiteral("线条颜色"));
    m_font = new QPushButton(QStringLiteral("字体..."), this);

    const QString noteTexts[] = {QStringLiteral("四分"),     QStringLiteral("八分"),     QStringLiteral("十六分"),
                                 QStringLiteral("三十二分"), QStringLiteral("六十四分"), QStringLiteral("编码")};
    const QString noteTips[]
        = {QStringLiteral("四分音符输入"),     QStringLiteral("八分音符输入"),     QStringLiteral("十六分音符输入"),
           QStringLiteral("三十二分音符输入"), QStringLiteral("六十四分音符输入"), QStringLiteral("编码输入")};
    auto *noteRow = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        auto *button = new QToolButton(this);
        button->setText(noteTexts[i]);
        button->setToolTip(noteTips[i]);
        button->setAccessibleName(noteTexts[i]);
        button->hide();
        m_noteButtons[static_cast<size_t>(i)] = button;
        noteRow->addWidget(button);
        const int command = i < 5 ? cmd::ModeQuarter + i : cmd::CodeInput;
        connect(button, &QToolButton::clicked, this, [this, command, i] {
            m_text->runCommand(command);
            if (i > 0)
                m_text->setFocus();
        });
    }
    noteRow->addStretch();

    auto *previewGroup = new QGroupBox(QStringLiteral("预览"), this);
    m_preview = new PartPreview(m_part, m_pictures, pageHeight, previewGroup);
    auto *previewLayout = new QVBoxLayout(previewGroup);
    previewLayout->addWidget(m_preview);

    auto *grid = new QGridLayout;
    grid->addWidget(m_textLabel, 0, 0);
    grid->addWidget(m_text, 0, 1, 1, 3);
    grid->addLayout(noteRow, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("文本颜色:"), this), 2, 0);
    grid->addWidget(m_textColour, 2, 1);
    grid->addWidget(m_font, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("线条宽度:"), this), 3, 0);
    grid->addWidget(m_lineWidth, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("线条颜色:"), this), 3, 2);
    grid->addWidget(m_lineColour, 3, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(previewGroup, 1);

    // Everything starts disabled; the part's capabilities open controls.
    for (QWidget *w :
         {static_cast<QWidget *>(m_text), static_cast<QWidget *>(m_textColour), static_cast<QWidget *>(m_lineWidth),
          static_cast<QWidget *>(m_lineColour), static_cast<QWidget *>(m_font)})
        w->setEnabled(false);
    const PartProperties::AppearanceControls open = PartProperties::appearanceControls(m_part);
    m_textColour->setEnabled(open.textColour);
    m_text->setEnabled(open.textField);
    m_font->setEnabled(open.fontButton);
    m_lineColour->setEnabled(open.lineColour);
    m_lineWidth->setEnabled(open.lineWidth);
    for (QAbstractButton *button : m_noteButtons)
        button->setVisible(open.noteButtons);
    if (open.pictureButton) {
        m_font->setText(QStringLiteral("..."));
        m_font->setAccessibleName(QStringLiteral("..."));
        m_font->setToolTip(QStringLiteral("选择图片文件"));
        m_textLabel->setText(QStringLiteral("图片位置:"));
    }
    textFieldFont();
    showColours();
    m_lineWidth->setValue(std::clamp(m_part.lineWidth, 0, PartProperties::kMaxLineWidth));
    m_text->setText(m_part.text);

    connect(m_text, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_part.text = text;
        markModified();
    });
    connect(m_lineWidth, &QSpinBox::valueChanged, this, [this](int value) {
        if (PartProperties::setLineWidth(m_part, value))
            markModified();
    });
    connect(m_textColour, &QPushButton::clicked, this, [this] { chooseColour(true); });
    connect(m_lineColour, &QPushButton::clicked, this, [this] { chooseColour(false); });
    connect(m_font, &QPushButton::clicked, this, &CPropDcPage::fontButtonClicked);
}

void CPropDcPage::markModified()
{
    m_modified = true;
    m_preview->update();
    emit changed();
}

void CPropDcPage::showColours()
{
    // A picture part keeps its picture key where the text colour would be.
    m_textColour->setIcon(m_part.isPicture() ? QIcon() : swatch(m_part.textColour));
    m_textColour->setIconSize(QSize(36, 14));
    m_lineColour->setIcon(swatch(m_part.lineColour));
    m_lineColour->setIconSize(QSize(36, 14));
}

void CPropDcPage::textFieldFont()
{
    const PartProperties::AppearanceControls open = PartProperties::appearanceControls(m_part);
    if (open.textFieldPoints <= 0)
        return;
    QFont font(m_part.font.faceName());
    font.setPointSize(open.textFieldPoints);
    if (isNotationFace(m_part.font))
        font.setStyleStrategy(QFont::NoFontMerging);
    m_text->setFont(font);
}

void CPropDcPage::setTextColour(uint32_t colour)
{
    m_part.textColour = colour;
    showColours();
    markModified();
}

void CPropDcPage::setLineColour(uint32_t colour)
{
    m_part.lineColour = colour;
    showColours();
    markModified();
}

void CPropDcPage::chooseColour(bool text)
{
    const uint32_t current = text ? m_part.textColour : m_part.lineColour;
    const QColor chosen = QColorDialog::getColor(toQColor(current), this, QStringLiteral("颜色"));
    if (!chosen.isValid())
        return;
    text ? setTextColour(fromQColor(chosen)) : setLineColour(fromQColor(chosen));
}

void CPropDcPage::applyFont(const LogFont &font)
{
    m_part.font = font;
    // The field shows the new face at the note size.
    QFont fieldFont(font.faceName());
    fieldFont.setPointSize(25);
    if (isNotationFace(font))
        fieldFont.setStyleStrategy(QFont::NoFontMerging);
    m_text->setFont(fieldFont);
    markModified();
}

bool CPropDcPage::choosePictureFile(const QString &path)
{
    const PictureStore::FileOutcome outcome = m_pictures.addPictureFile(path);
    if (outcome.key == 0) {
        UserMessages::show(outcome.message);
        return false;
    }
    m_part.setPictureKey(outcome.key); // the part's text stays as it is
    markModified();
    return true;
}

void CPropDcPage::fontButtonClicked()
{
    const PartProperties::AppearanceControls open = PartProperties::appearanceControls(m_part);
    if (open.pictureButton) {
        const QStringList filters = pictureFilters();
        QString selected = filters.at(kPreselectedPictureFilter);
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("打开"), QString(),
                                                          filters.join(QStringLiteral(";;")), &selected);
        if (!path.isEmpty())
            choosePictureFile(path);
        return;
    }
    if (m_part.has(PartStyle::HasSymbolText)) {
        CSbFontDialog dialog(m_part.font, this);
        if (dialog.exec() == QDialog::Accepted)
            applyFont(dialog.font());
        return;
    }
    if (m_part.has(PartStyle::HasText)) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, toQFont(m_part.font), this, QStringLiteral("字体"));
        if (ok)
            applyFont(logFontFrom(chosen, m_part.font));
    }
}

} // namespace melonta
