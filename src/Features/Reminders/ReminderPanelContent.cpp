#include "Features/Reminders/ReminderPanel.h"

#include "Editor/BlockCommands.h"
#include "Editor/BlockEditor.h"
#include "Features/Reminders/ReminderPanelLayout.h"
#include "Platform/DialogPlacement.h"
#include "Platform/ReducedMotion.h"
#include "Platform/SystemAppearance.h"
#include "Platform/TextFit.h"
#include "Platform/TextStyleConversion.h"
#include "Widgets/BusySpinner.h"
#include "Widgets/MenuActionButton.h"
#include "Widgets/NoteIcons.h"
#include "Widgets/ThemedSurfaceView.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace quorrin {

using reminderPanelStyle::ButtonGroup;

// What the widgets show of the editing state, to tell what changed.
struct ReminderPanel::Shown {
    // Compared with the editing draft to decide whether updateDraft has to run.
    ReminderDraft draft;
    ReminderQuickChoice quickChoice = ReminderQuickChoice::OneHour;
    bool detailsExpanded = false;
    bool busy = false;
    QString message;
};

namespace {

// A status or error message is never longer than this.
constexpr int maximumMessageLines = 3;

QFont systemFont(double pointSize, QFont::Weight weight = QFont::Normal)
{
    // Starts from the application font, so only the size and weight differ from the platform's
    // default.
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

QLabel* label(QWidget* parent, double pointSize, QFont::Weight weight = QFont::Normal)
{
    auto* made = new QLabel(parent);
    made->setFont(systemFont(pointSize, weight));
    made->setTextFormat(Qt::PlainText);
    return made;
}

// The bell of the header, drawn in `color`.
QPixmap bellPixmap(const QColor& color, double devicePixelRatio)
{
    const QSizeF size(15, 15);
    // The pixmap is allocated in device pixels and tagged with the ratio, so the 15×15 drawing
    // stays sharp; at ratio 2 it is 30×30 pixels.
    QPixmap pixmap((size * devicePixelRatio).toSize());
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.moveTo(2.5, 11);
    body.cubicTo(3.8, 9.6, 3.6, 7, 3.9, 5.4);
    body.cubicTo(4.3, 3.3, 5.8, 2.2, 7.5, 2.2);
    body.cubicTo(9.2, 2.2, 10.7, 3.3, 11.1, 5.4);
    body.cubicTo(11.4, 7, 11.2, 9.6, 12.5, 11);
    body.closeSubpath();
    painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(body);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(7.5, 12.6), 1.4, 1.4);
    painter.drawEllipse(QPointF(7.5, 1.5), 0.9, 0.9);
    return pixmap;
}

// Digits and arrows only: an input method's composition here has nothing to
// compose, and once cancelled it leaves its section blank. A spin box answers
// the input method for its inner line edit, so the answer is changed here.
class DigitsOnlyDateTimeEdit : public QDateTimeEdit {
public:
    using QDateTimeEdit::QDateTimeEdit;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        return query == Qt::ImEnabled ? QVariant(false) : QDateTimeEdit::inputMethodQuery(query);
    }
};

} // namespace

ReminderPanel::ReminderPanel(BlockEditor& editor, const QUuid& blockID, const ReminderCallbacks& callbacks,
                             Services services)
    : FloatingPanel(Focus::WhenAsked)
    , m_editor(&editor)
    , m_blockID(blockID)
    , m_services(std::move(services))
    , m_calendar(m_services.calendar.value_or(Calendar::current()))
{
    // Above the notes' level and every auxiliary panel, a search panel
    // opened after it included.
    keepAbovePanels(*this);
    // Default services are the system clock and a reduced-motion probe. The lambda shares
    // ownership of the probe, so it stays alive as long as the function does.
    if (!m_services.now)
        m_services.now = systemNow;
    if (!m_services.prefersReducedMotion) {
        auto motion = std::make_shared<ReducedMotion>();
        m_services.prefersReducedMotion = [motion] { return motion->isPreferred(); };
    }
    setWindowTitle(QStringLiteral("待办提醒"));
    setFixedWidth(menuWidth);
    // 245 is only a starting height, used before the content is laid out.
    QWidget::resize(menuWidth, 245);

    // Callbacks that may outlive the editor hold a QPointer and check it, so once the editor is
    // destroyed they report no note or refuse the change.
    const QPointer<BlockEditor> weakEditor = m_editor;
    ReminderPanelHost host;
    host.block = [this] { return block(); };
    host.editorAlive = [weakEditor] { return !weakEditor.isNull(); };
    host.noteDeleted = [weakEditor] {
        const std::optional<Note> note = weakEditor ? weakEditor->currentNote() : std::nullopt;
        // True only when the editor still has a current note that carries a deletion stamp.
        return note && note->deletedAt.has_value();
    };
    host.change = [weakEditor, blockID](const QString& undoName, const std::optional<TodoReminder>& reminder) {
        if (!weakEditor)
            return false;
        // An Unchanged result also counts as success, because the stored reminder already matches.
        const ChangeResult result = weakEditor->change(
            undoName, [&](Note& note) { blockcommands::setReminder(note, blockID, reminder); });
        // A refused change (an input method composing) stored nothing either.
        return result == ChangeResult::Applied || result == ChangeResult::Unchanged;
    };
    host.authorize = callbacks.authorize;
    host.synchronize = callbacks.synchronize;
    host.deliveryNotice = callbacks.deliveryNotice;
    host.later = [this](double seconds, std::function<void()> step) {
        // Seconds become whole milliseconds, rounded, so 0.25 s waits 250 ms. The timer is bound
        // to the panel, so the step does not run after the panel is destroyed.
        QTimer::singleShot(int(std::lround(seconds * 1000)), this, std::move(step));
    };
    host.now = m_services.now;
    host.calendar = m_calendar;
    // The host is moved in, so every callback above now lives inside m_editing.
    m_editing = std::make_unique<ReminderPanelEditing>(std::move(host));
    m_shown = std::make_unique<Shown>();
    // The snapshot starts equal to the editing state, so the first editingChanged sees only real
    // changes.
    m_shown->draft = m_editing->draft();
    m_shown->quickChoice = m_editing->quickChoice();
    m_editing->onChange = [this] { editingChanged(); };
    m_editing->onDismissRequest = [this](bool animated, bool restoreFocus) { dismiss(animated, restoreFocus, true); };

    // Order matters: refreshFromModel and updateDraft use widgets that buildContent creates.
    // updateDraft runs without animation because nothing is on screen yet.
    buildContent();
    refreshFromModel();
    updateDraft(false);
}

ReminderPanel::~ReminderPanel()
{
    stopWatching();
}

int ReminderPanel::hourSegmentOffset(const QLocale& locale)
{
    return reminderPanelLayout::hourSegmentOffset(locale);
}

double ReminderPanel::animationDuration() const
{
    // With the editor gone, animations count as switched on, and the reduced-motion preference
    // alone decides.
    const bool animations = !m_editor || m_editor->store().preferences().animations;
    return reminderPanelLayout::animationDuration(animations, m_services.prefersReducedMotion());
}

const NoteTheme& ReminderPanel::theme() const
{
    return m_surface->theme();
}

std::optional<Block> ReminderPanel::block() const
{
    // Reads the block afresh from the editor's current note on every call, so it reflects edits
    // made elsewhere. A missing editor, note or block gives nullopt.
    if (!m_editor)
        return std::nullopt;
    const std::optional<Note> note = m_editor->currentNote();
    if (!note)
        return std::nullopt;
    for (const Block& candidate : note->blocks) {
        if (candidate.id == m_blockID)
            return candidate;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- content

void ReminderPanel::buildContent()
{
    m_surface = new ThemedSurfaceView(this);
    m_surface->setCornerRadius(12);
    m_surface->setAccessibleName(QStringLiteral("待办提醒设置"));
    m_surface->setGeometry(rect());

    m_column = new QWidget(m_surface);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    // The column's width is fixed to contentWidth, the same width that the elided labels and the
    // message height are measured against.
    m_column->setFixedWidth(contentWidth);

    column->addWidget(buildHeader());

    m_titleLabel = label(m_column, 11);
    column->addWidget(m_titleLabel);

    m_datePicker = new DigitsOnlyDateTimeEdit(m_column);
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setTimeSpec(Qt::UTC); // the fields are wall-clock time; the calendar resolves them
    // The display pattern comes from the picker's own locale, so the field order follows that
    // locale.
    m_datePicker->setDisplayFormat(reminderPanelLayout::pickerPattern(m_datePicker->locale()));
    m_datePicker->setFrame(false);
    m_datePicker->setFont(systemFont(12));
    m_datePicker->setAccessibleName(QStringLiteral("提醒日期和时间"));
    m_datePicker->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Every change reaches pickerChanged, including those made by setPickerDate; pickerChanged
    // drops the ones made while m_syncingPicker is set.
    connect(m_datePicker, &QDateTimeEdit::dateTimeChanged, this, [this] { pickerChanged(); });
    column->addWidget(m_datePicker);

    std::vector<MenuActionButton*> quick;
    for (const ReminderQuickChoice choice : reminderQuickChoice::allCases) {
        // The choice's raw value becomes the button's tag, which chooseQuickDate and the button
        // styling both compare against.
        const int tag = reminderQuickChoice::rawValue(choice);
        MenuActionButton* chip = button(reminderQuickChoice::label(choice), ButtonGroup::QuickChoice, tag,
                                        [this](int chosen) { chooseQuickDate(chosen); });
        if (choice == ReminderQuickChoice::Custom)
            chip->setAccessibleName(QStringLiteral("自定义提醒时间，使用上方日期选择器"));
        quick.push_back(chip);
    }
    m_quickButtons = quick;
    column->addWidget(row(quick, 6));

    m_preview = label(m_column, 10);
    column->addWidget(m_preview);

    // Its title is set later from repeatTitle, and its tag is unused.
    m_repeatButton = button(QString(), ButtonGroup::Plain, 0, [this](int) { m_editing->toggleDetails(); });
    m_repeatButton->setTextAlignment(Qt::AlignLeft);
    column->addWidget(m_repeatButton);

    column->addWidget(buildDetails());

    // The tags are the snooze lengths in seconds, 600 and 3600, passed straight to snooze.
    m_snoozeButtons = {
        button(QStringLiteral("稍后10分钟"), ButtonGroup::Plain, 600, [this](int tag) { m_editing->snooze(tag); }),
        button(QStringLiteral("稍后1小时"), ButtonGroup::Plain, 3600, [this](int tag) { m_editing->snooze(tag); }),
    };
    m_snoozeRow = row(m_snoozeButtons, 6);
    column->addWidget(m_snoozeRow);

    m_saveButton = button(QStringLiteral("保存提醒"), ButtonGroup::Save, 0, [this](int) { m_editing->saveReminder(); });
    m_removeButton
        = button(QStringLiteral("取消提醒"), ButtonGroup::Plain, 0, [this](int) { m_editing->removeReminder(); });
    column->addWidget(row({m_removeButton, m_saveButton}, 6));

    m_messageLabel = label(m_column, 11);
    m_messageLabel->setWordWrap(true);
    // Stays hidden until showMessage has text to show.
    m_messageLabel->hide();
    column->addWidget(m_messageLabel);
}

QWidget* ReminderPanel::buildHeader()
{
    auto* header = new QWidget(m_column);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_bell = new QLabel(header);
    m_bell->setFixedWidth(15);
    layout->addWidget(m_bell, 0, Qt::AlignVCenter);
    m_heading = label(header, 13, QFont::DemiBold);
    m_heading->setText(QStringLiteral("提醒"));
    layout->addWidget(m_heading, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    m_spinner = new BusySpinner(header);
    m_spinner->hide();
    layout->addWidget(m_spinner, 0, Qt::AlignVCenter);

    m_closeButton = new MenuActionButton(header);
    m_closeButton->setIcon(NoteIcons::icon(NoteSymbol::XMark));
    m_closeButton->setIconSize(QSize(11, 11));
    m_closeButton->setAccessibleName(QStringLiteral("关闭提醒菜单"));
    m_closeButton->setFixedWidth(22);
    configure(*m_closeButton, ButtonGroup::Plain);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { dismiss(true, true, true); });
    layout->addWidget(m_closeButton, 0, Qt::AlignVCenter);
    return header;
}

QWidget* ReminderPanel::buildDetails()
{
    m_details = new QWidget(m_column);
    auto* layout = new QVBoxLayout(m_details);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);

    const QStringList frequencies
        = {QStringLiteral("不重复"), QStringLiteral("每天"), QStringLiteral("每周"), QStringLiteral("每月")};
    // The tag is the frequency's position in this list, from 0 for the first entry to 3 for the
    // last.
    for (int tag = 0; tag < frequencies.size(); ++tag) {
        m_frequencyButtons.push_back(button(frequencies[tag], ButtonGroup::Frequency, tag,
                                            [this](int chosen) { m_editing->changeFrequency(chosen); }));
    }
    layout->addWidget(row(m_frequencyButtons, 6));

    const QStringList weekdays = {QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"),
                                  QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                                  QStringLiteral("六")};
    for (int index = 0; index < weekdays.size(); ++index) {
        // Weekday tags run from 1 to 7, starting with the first entry of the list.
        MenuActionButton* day = button(weekdays[index], ButtonGroup::Weekday, index + 1,
                                       [this](int tag) { m_editing->changeWeekday(tag); });
        day->setAccessibleName(QStringLiteral("星期") + weekdays[index]);
        m_weekButtons.push_back(day);
    }
    m_weekRow = row(m_weekButtons, 3);
    layout->addWidget(m_weekRow);

    m_monthRow = new QWidget(m_details);
    auto* month = new QHBoxLayout(m_monthRow);
    month->setContentsMargins(0, 0, 0, 0);
    month->setSpacing(8);
    m_monthLabel = label(m_monthRow, 11);
    month->addWidget(m_monthLabel);
    m_monthStepper = new QSpinBox(m_monthRow);
    // The range is 1–31 whatever the length of the draft's month.
    m_monthStepper->setRange(1, 31);
    m_monthStepper->setSingleStep(1);
    m_monthStepper->setFont(systemFont(11));
    m_monthStepper->setAccessibleName(QStringLiteral("每月提醒日期"));
    connect(m_monthStepper, &QSpinBox::valueChanged, this, [this](int day) {
        // Skipped while updateDraft sets the stepper from the draft, so showing a value does not
        // count as editing it.
        if (!m_syncingPicker)
            m_editing->changeMonthDay(day);
    });
    month->addWidget(m_monthStepper);
    month->addStretch(1);
    layout->addWidget(m_monthRow);

    // The details start hidden; showDetails reveals them.
    m_details->hide();
    return m_details;
}

QWidget* ReminderPanel::row(const std::vector<MenuActionButton*>& buttons, int spacing)
{
    auto* made = new QWidget(m_column);
    auto* layout = new QHBoxLayout(made);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (MenuActionButton* each : buttons) {
        // Equal widths: every button stretches alike from nothing.
        each->setParent(made);
        each->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        each->setMinimumWidth(1);
        layout->addWidget(each, 1);
    }
    return made;
}

MenuActionButton* ReminderPanel::button(const QString& title, ButtonGroup group, int tag,
                                        std::function<void(int tag)> action)
{
    auto* made = new MenuActionButton(m_column);
    made->setText(title);
    made->setAccessibleName(title);
    // The tag is stored as a property so that applyButtonTheme can read it back for styling. The
    // click handler captures its own copy.
    made->setProperty("tag", tag);
    configure(*made, group);
    connect(made, &QAbstractButton::clicked, this, [action = std::move(action), tag] { action(tag); });
    return made;
}

void ReminderPanel::configure(MenuActionButton& button, ButtonGroup group)
{
    button.setFocusPolicy(Qt::NoFocus);
    button.setFont(systemFont(11));
    button.setFixedHeight(28);
    // m_buttons and m_groups grow together, so the same index names a button in one and its group
    // in the other. The close button is registered here too.
    m_buttons.push_back(&button);
    m_groups.push_back(group);
}

void ReminderPanel::setElidedText(QLabel& label, const QString& text)
{
    // Text is cut at contentWidth with an ellipsis, while the full text stays available as the
    // accessible name.
    label.setText(label.fontMetrics().elidedText(text, Qt::ElideRight, contentWidth));
    label.setToolTip(QString());
    label.setAccessibleName(text);
}

// ---------------------------------------------------------------- theme

void ReminderPanel::applyTheme()
{
    // With the editor gone, the neutral theme is used.
    const NoteTheme theme = m_editor ? m_editor->noteTheme() : NoteTheme::neutral();
    m_surface->setTheme(theme);
    const Appearance appearance = SystemAppearance::of(palette());
    // Each color is resolved for the appearance read from the panel's palette before it is set on
    // a single palette role of the widget.
    const auto paint = [&](QWidget& widget, const DynamicColor& color, QPalette::ColorRole role) {
        QPalette palette = widget.palette();
        palette.setColor(role, toQColor(color, appearance));
        widget.setPalette(palette);
    };
    paint(*m_titleLabel, theme.secondaryText, QPalette::WindowText);
    paint(*m_preview, theme.secondaryText, QPalette::WindowText);
    paint(*m_heading, theme.text, QPalette::WindowText);
    paint(*m_monthLabel, theme.text, QPalette::WindowText);
    paint(*m_messageLabel, theme.accent, QPalette::WindowText);
    // The date and the month day sit on the panel's own surface.
    for (QAbstractSpinBox* field : std::initializer_list<QAbstractSpinBox*>{m_datePicker, m_monthStepper}) {
        paint(*field, theme.text, QPalette::Text);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        field->setPalette(palette);
        field->setAutoFillBackground(false);
    }
    // The bell is redrawn on each theme change, in the text color and at the current pixel ratio.
    m_bell->setPixmap(bellPixmap(toQColor(theme.text, appearance), devicePixelRatioF()));
    m_spinner->setColor(toQColor(theme.accent, appearance));
}

void ReminderPanel::applyButtonTheme(bool animated)
{
    const NoteTheme& current = theme();
    const Appearance appearance = SystemAppearance::of(palette());
    // Backgrounds fade only when the caller asks for it and the animation duration is above zero.
    const bool fades = animated && animationDuration() > 0;
    for (size_t index = 0; index < m_buttons.size(); ++index) {
        MenuActionButton& each = *m_buttons[index];
        // The style depends on the group, the tag, the current quick choice and the draft, so it
        // is recomputed whenever any of these changes.
        const reminderPanelStyle::ButtonStyle style = reminderPanelStyle::style(
            m_groups[index], each.property("tag").toInt(), current, m_editing->quickChoice(), m_editing->draft());
        each.setAccentColor(toQColor(style.accent, appearance));
        each.setHoverBackgroundColor(style.hoverBackground
                                         ? std::optional<QColor>(toQColor(*style.hoverBackground, appearance))
                                         : std::nullopt);
        each.setRestingBackground(toQColor(style.restingBackground, appearance), fades);
        each.setTextColor(toQColor(style.titleColor, appearance));
        each.setTintColor(style.contentTint);
        each.setCornerRadius(style.cornerRadius);
        each.setBorder(toQColor(style.borderColor, appearance), style.borderWidth);
        each.setFont(systemFont(11, style.semibold ? QFont::DemiBold : QFont::Normal));
        each.setProperty("selected", style.isSelected);
    }
}

// ---------------------------------------------------------------- the editing state on screen

void ReminderPanel::refreshFromModel()
{
    if (!m_editing->todoQualifies()) {
        dismiss(false, false, true);
        return;
    }
    const std::optional<Block> current = block();
    setElidedText(*m_titleLabel, ReminderPanelEditing::todoTitle(*current));
    applyTheme();
    const bool hasReminder = m_editing->storedReminder().has_value();
    m_snoozeRow->setVisible(hasReminder);
    m_removeButton->setVisible(hasReminder);
    m_removeButton->setText(m_editing->removeTitle());
    m_removeButton->setAccessibleName(m_editing->removeTitle());
    // Fades and resizing animate only while the panel is visible.
    applyButtonTheme(isVisible());
    if (isVisible())
        resizeToContent(true);
}

void ReminderPanel::editingChanged()
{
    const ReminderPanelEditing& editing = *m_editing;
    // Each part is redrawn only if it differs from the snapshot. When the details state changed,
    // the draft is left to showDetails, which calls updateDraft when expanding.
    if (editing.isBusy() != m_shown->busy)
        showBusy(editing.isBusy());
    if (editing.message() != m_shown->message)
        showMessage(editing.message());
    if (editing.detailsExpanded() != m_shown->detailsExpanded)
        showDetails(editing.detailsExpanded());
    else if (editing.draft() != m_shown->draft || editing.quickChoice() != m_shown->quickChoice)
        updateDraft(true);
}

void ReminderPanel::updateDraft(bool animated)
{
    const ReminderPanelEditing& editing = *m_editing;
    m_shown->draft = editing.draft();
    m_shown->quickChoice = editing.quickChoice();
    setPickerDate(editing.draft().date);
    m_repeatButton->setText(editing.repeatTitle());
    setElidedText(*m_preview, editing.previewText());
    // At most one of the weekday row and the month row is visible, and neither is for other
    // frequencies.
    m_weekRow->setVisible(editing.draft().frequency == RepeatRule::Frequency::Weekly);
    m_monthRow->setVisible(editing.draft().frequency == RepeatRule::Frequency::Monthly);
    m_monthLabel->setText(editing.monthText());
    m_syncingPicker = true;
    m_monthStepper->setValue(int(editing.draft().monthDay));
    m_syncingPicker = false;
    applyButtonTheme(animated);
    // The constructor's call passes false, so nothing pulses or resizes before the panel is shown.
    if (animated) {
        pulse(*m_preview);
        resizeToContent(true);
    }
}

void ReminderPanel::showBusy(bool busy)
{
    m_shown->busy = busy;
    for (MenuActionButton* each : m_buttons) {
        // The close button stays enabled while busy, so the panel can still be dismissed.
        if (each != m_closeButton)
            each->setEnabled(!busy);
    }
    m_datePicker->setEnabled(!busy);
    m_monthStepper->setEnabled(!busy);
    m_spinner->setVisible(busy);
    if (busy)
        m_spinner->start();
    else
        m_spinner->stop();
    // Save pulses both when work starts and when it ends.
    pulse(*m_saveButton);
}

void ReminderPanel::showMessage(const QString& message)
{
    m_shown->message = message;
    // At most three lines, as tall as the fonts drawing this message make them.
    m_messageLabel->setMaximumHeight(
        textfit::heightOfLines(message, m_messageLabel->font(), contentWidth, maximumMessageLines));
    m_messageLabel->setText(message);
    // An empty message hides the label, and the panel still resizes to take back that space.
    m_messageLabel->setVisible(!message.isEmpty());
    if (!message.isEmpty())
        pulse(*m_messageLabel);
    resizeToContent(true);
}

void ReminderPanel::showDetails(bool expanded)
{
    m_shown->detailsExpanded = expanded;
    m_repeatButton->setText(m_editing->repeatTitle());
    applyButtonTheme(true);
    const double duration = animationDuration();
    if (expanded) {
        m_details->show();
        // The details are made fully transparent before the draft is laid out, then faded in to
        // full over the duration.
        if (duration > 0)
            fade(*m_details, 0, 0);
        updateDraft(true);
        if (duration > 0)
            fade(*m_details, 1, duration);
        return;
    }
    if (duration > 0) {
        const QPointer<ReminderPanel> self(this);
        // Collapsing fades out faster, at 0.6 of the duration (0.25 s becomes 0.15 s). The details
        // are hidden only if, by then, the panel still exists, is not closing and the details are
        // still collapsed, since the user may have reopened them meanwhile.
        fade(*m_details, 0, 0.6 * duration, [self] {
            if (self && !self->m_editing->detailsExpanded() && !self->isClosing()) {
                self->m_details->hide();
                self->resizeToContent(true);
            }
        });
        return;
    }
    m_details->hide();
    // Without animation, the details hide and the panel resizes at once.
    resizeToContent(false);
}

void ReminderPanel::chooseQuickDate(int tag)
{
    m_editing->chooseQuickDate(tag);
    // Only the custom choice moves focus; every other choice is fully handled by m_editing.
    if (tag != reminderQuickChoice::rawValue(ReminderQuickChoice::Custom))
        return;
    // If the picker is already focused, focus is set on it again instead of calling
    // focusTimeSegment.
    if (m_datePicker->hasFocus())
        m_datePicker->setFocus(Qt::OtherFocusReason);
    else
        focusTimeSegment();
}

void ReminderPanel::pickerChanged()
{
    if (!m_syncingPicker)
        m_editing->changeDate(pickerDate());
}

Date ReminderPanel::pickerDate() const
{
    // The picker's fields are read as plain wall-clock parts, and m_calendar turns them into a
    // Date.
    const QDateTime shown = m_datePicker->dateTime();
    Calendar::Components local;
    local.year = shown.date().year();
    local.month = shown.date().month();
    local.day = shown.date().day();
    local.hour = shown.time().hour();
    local.minute = shown.time().minute();
    // If the calendar cannot form a date from the fields, the draft's date is kept, so the edit
    // changes nothing.
    return m_calendar.date(local).value_or(m_editing->draft().date);
}

void ReminderPanel::setPickerDate(Date date)
{
    // The reverse of pickerDate: calendar components become a UTC date-time, so the fields show
    // them without any shift.
    const Calendar::Components local = m_calendar.components(date);
    const QDateTime shown(QDate(local.year, local.month, local.day), QTime(local.hour, local.minute),
                          Qt::UTC);
    // An equal value returns early, so an unchanged date emits no dateTimeChanged.
    if (m_datePicker->dateTime() == shown)
        return;
    // The flag set around setDateTime stops pickerChanged from sending the shown date back to
    // m_editing.
    m_syncingPicker = true;
    m_datePicker->setDateTime(shown);
    m_syncingPicker = false;
}

} // namespace quorrin
