/*
 * Builds the settings form over NoteStore's preferences; most values are written only when Save,
 * Return or Enter is pressed. The constructor copies the current preferences into the widgets and
 * keeps the file-link state and the font size in members. The file-link switch is the exception:
 * it is applied at once through the setFilePersistence service, after a confirmation when turning
 * it off. save copies the widget states into the store's preferences and asks the store to write
 * them, and the saved message appears only after a successful write. The folder opener and the
 * confirmation dialog come from the Services passed in.
 */
#include "Features/Panels/SettingsView.h"

#include "Features/Panels/PanelStyle.h"
#include "Persistence/NoteStore.h"
#include "Widgets/HandPointer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace quorrin {

namespace {
// The slider's range in points. Stored sizes outside it are shown at the nearest end.
constexpr int smallestFontSize = 10;
constexpr int largestFontSize = 28;

QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    PanelStyle::makeCaption(*label);
    return label;
}
} // namespace

SettingsView::SettingsView(NoteStore& store, Services services, QWidget* parent)
    : QWidget(parent)
    , m_store(&store)
    , m_services(std::move(services))
{
    const Preferences& preferences = store.preferences();
    // Kept apart from the switch, so that a refused or failed change can put the switch back to
    // the last applied state.
    m_persistFiles = preferences.keepsFileLinks();
    m_fontSize = preferences.fontSize;

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* form = new QWidget(this);
    form->setFixedWidth(480);
    outer->addStretch(1);
    outer->addWidget(form);
    outer->addStretch(1);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // The two switches about files and notifications keep the arrow.
    m_persistFilesSwitch = new QCheckBox(persistFilesTitle, form);
    m_persistFilesSwitch->setChecked(m_persistFiles);
    HandPointer::keepArrow(m_persistFilesSwitch);
    // This uses clicked, which fires only on user action, so the setChecked calls inside
    // setPersistFiles do not start it again.
    connect(m_persistFilesSwitch, &QCheckBox::clicked, this, [this](bool checked) { setPersistFiles(checked); });
    layout->addWidget(m_persistFilesSwitch);
    layout->addWidget(note(QStringLiteral("关联仅指向磁盘原文件，完整备份不包含这些原文件；图片／PDF "
                                          "受管理附件仍包含在备份中。"),
                           form));

    m_privateReminders = new QCheckBox(privateRemindersTitle, form);
    m_privateReminders->setChecked(preferences.hidesReminderContent());
    HandPointer::keepArrow(m_privateReminders);
    layout->addWidget(m_privateReminders);

    m_confirm = new QCheckBox(confirmTitle, form);
    m_confirm->setChecked(preferences.confirmDeletion);
    HandPointer::apply(m_confirm);
    layout->addWidget(m_confirm);

    m_animations = new QCheckBox(animationsTitle, form);
    m_animations->setChecked(preferences.animations);
    HandPointer::apply(m_animations);
    layout->addWidget(m_animations);

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(QStringLiteral("新便笺颜色"), form));
    m_color = new QComboBox(form);
    for (NoteColor color : noteColor::allCases)
        m_color->addItem(noteColor::label(color), noteColor::rawValue(color));
    // findData returns -1 when the stored color has no entry, and that leaves the box with no
    // current item.
    m_color->setCurrentIndex(m_color->findData(noteColor::rawValue(preferences.color)));
    HandPointer::apply(m_color);
    colorRow->addWidget(m_color, 1);
    layout->addLayout(colorRow);

    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(QStringLiteral("默认字号"), form));
    m_fontSizeSlider = new QSlider(Qt::Horizontal, form);
    m_fontSizeSlider->setRange(smallestFontSize, largestFontSize);
    m_fontSizeSlider->setSingleStep(1);
    m_fontSizeSlider->setPageStep(1);
    {
        const QSignalBlocker blocker(m_fontSizeSlider);
        // The slider shows the rounded size, clamped to 10–28. For example, 13.5 puts it at 14,
        // and 40 puts it at 28.
        m_fontSizeSlider->setValue(int(std::clamp(std::round(m_fontSize), double(smallestFontSize),
                                                  double(largestFontSize))));
    }
    // The stored size stays as it is (13.5 shows as 13 pt) until the slider moves.
    connect(m_fontSizeSlider, &QSlider::valueChanged, this, [this](int value) {
        m_fontSize = value;
        showFontSize();
    });
    sizeRow->addWidget(m_fontSizeSlider, 1);
    m_fontSizeValue = new QLabel(form);
    m_fontSizeValue->setMinimumWidth(48);
    sizeRow->addWidget(m_fontSizeValue);
    layout->addLayout(sizeRow);
    showFontSize();

    layout->addWidget(note(QStringLiteral("更多默认样式：在便笺操作菜单选择“将当前样式存为默认模板”。\n"
                                          "数据完全保存在本机；建议定期通过文件菜单创建完整备份。"),
                           form));

    auto* buttons = new QHBoxLayout;
    m_openFolder = new QPushButton(QStringLiteral("打开数据文件夹"), form);
    HandPointer::apply(m_openFolder);
    // Does nothing if the store is gone or no folder service was given.
    connect(m_openFolder, &QPushButton::clicked, this, [this] {
        if (m_store && m_services.openFolder)
            m_services.openFolder(m_store->root());
    });
    buttons->addWidget(m_openFolder);
    buttons->addStretch(1);
    m_save = new QPushButton(saveTitle, form);
    m_save->setDefault(true);
    HandPointer::apply(m_save);
    connect(m_save, &QPushButton::clicked, this, &SettingsView::save);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    // Return saves, as the default button of the form.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // Limited to this view and its children, so Return pressed elsewhere in the window does
        // not save.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, m_save, &QPushButton::click);
    }

    m_message = new QLabel(form);
    PanelStyle::makeSecondary(*m_message);
    layout->addWidget(m_message);
    layout->addStretch(1);
}

QString SettingsView::fontSizeText() const
{
    return m_fontSizeValue->text();
}

QString SettingsView::message() const
{
    return m_message->text();
}

void SettingsView::showFontSize()
{
    // Truncates rather than rounds, so 13.9 also shows as 13 pt.
    m_fontSizeValue->setText(QString::number(qint64(std::trunc(m_fontSize))) + QStringLiteral(" pt"));
}

void SettingsView::setPersistFiles(bool enabled)
{
    // Puts the switch back to m_persistFiles without emitting signals, so every exit path shows
    // the state that is actually in force.
    auto showState = [this] {
        const QSignalBlocker blocker(m_persistFilesSwitch);
        m_persistFilesSwitch->setChecked(m_persistFiles);
    };
    // With no store, or a click matching the current state, nothing changes beyond redrawing the
    // switch.
    if (!m_store || enabled == m_persistFiles) {
        showState();
        return;
    }
    // Turning the setting off needs a confirm service that returns true; with no service it counts
    // as cancelled. Turning it on asks nothing.
    if (!enabled && !(m_services.confirm
                      && m_services.confirm(turnOffMessage, turnOffInformative, turnOffButton, cancelButton))) {
        showState(); // cancelled: links stay kept
        return;
    }
    // m_persistFiles changes only after setFilePersistence returns. A thrown error leaves it as it
    // was and goes to the store's error report.
    try {
        if (m_services.setFilePersistence)
            m_services.setFilePersistence(enabled);
        m_persistFiles = enabled;
    } catch (...) {
        m_store->reportError(std::current_exception());
    }
    showState();
}

void SettingsView::save()
{
    if (!m_store)
        return;
    Preferences& preferences = m_store->preferences();
    // These values go into the store's in-memory preferences before the write is requested. The
    // file-link setting is not among them, because it is applied when clicked.
    preferences.privateReminderContent = m_privateReminders->isChecked();
    preferences.confirmDeletion = m_confirm->isChecked();
    preferences.animations = m_animations->isChecked();
    preferences.fontSize = m_fontSize;
    // A raw value that is not recognized leaves the stored color as it was.
    if (std::optional<NoteColor> color = noteColor::fromRawValue(m_color->currentData().toString()))
        preferences.color = *color;
    // Written without waiting for the database. A failure keeps the
    // settings changed; the store tells it, as for a note, and writes them
    // once it can, so the status line says saved only once they are.
    m_store->saveChanges([view = QPointer<SettingsView>(this)](bool written) {
        // The QPointer covers a view destroyed before the write finished. A failed write leaves
        // the status line unchanged.
        if (view && written)
            view->m_message->setText(savedMessage);
    });
}

} // namespace quorrin
