#include "platform/vcl/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <map>
#include <utility>

#include "platform/os/state_resets.h"
#include "platform/vcl/centred_box.h"
#include "platform/vcl/event_call.h"
#include "platform/vcl/qt_bridge.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/tcontrol.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/window_messages.h"

namespace {

struct TBoxButton {
    QMessageBox::StandardButton button;
    int result;
};

std::vector<TBoxButton> buttons_of(unsigned type) {
    switch (type & 0x0F) {
    case 1: return {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}};
    case 2: return {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}};
    case 3: return {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}};
    case 4: return {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}};
    case 5: return {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}};
    default: return {{QMessageBox::Ok, 1}};
    }
}

QString filter_of(const String& filter) {
    // "Description|pattern|Description|pattern" becomes "Description (pattern);;..."
    QStringList parts = qstr(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // "*.*" means every file, but the toolkit's "*.*" matches only names that hold a dot.
        QStringList each = patterns.split(' ', Qt::SkipEmptyParts);
        for (QString& p : each)
            if (p == "*.*")
                p = "*";
        const QString mapped = each.join(' ');
        // A description that already ends with its patterns is shown as it stands, unless
        // they were mapped: the toolkit reads the patterns from the description's end.
        QString description = parts[i];
        bool ends_with_patterns = false;
        for (const QString& given : {"(" + parts[i + 1] + ")", "(" + patterns + ")"})
            if (!ends_with_patterns && description.endsWith(given, Qt::CaseInsensitive)) {
                ends_with_patterns = true;
                if (mapped != patterns)
                    description = description.chopped(given.size()).trimmed();
            }
        if (ends_with_patterns && mapped == patterns)
            out << description;
        else
            out << description + " (" + mapped + ")";
    }
    return out.join(";;");
}

// A dialog over a window of ours: that window may go while the dialog runs, and it takes
// its child windows along, so the dialog lives apart from the stack and is deleted at the
// end only when it is still there.
template <class D> class TDialogGuard {
public:
    template <class... Args> explicit TDialogGuard(Args&&... args) : dialog_(new D(std::forward<Args>(args)...)) {}
    ~TDialogGuard() { delete dialog_.data(); }
    TDialogGuard(const TDialogGuard&) = delete;
    TDialogGuard& operator=(const TDialogGuard&) = delete;
    D* operator->() const { return dialog_.data(); }
    D* get() const { return dialog_.data(); }
    bool alive() const { return !dialog_.isNull(); }

private:
    QPointer<D> dialog_;
};

TDialogWatcher& watcheR() {
    static TDialogWatcher watcher;
    return watcher;
}

// The watcher sees the dialog from inside its own loop, once it is on screen.
void show_to_watcher(QFileDialog& dialog, TOpenDialog* component) {
    if (!watcheR())
        return;
    QPointer<QFileDialog> guard(&dialog);
    QTimer::singleShot(0, &dialog, [guard, component] {
        if (!guard || !watcheR())
            return;
        const TDialogWatcher watcher = watcheR(); // it may replace itself
        TDialogOnScreen screen(guard.data(), component);
        guarded([&] { watcher(screen); });
    });
}

QFileDialog* file_dialog(void* dialog) { return static_cast<QFileDialog*>(dialog); }

// Open or Save as the button does: the file dialog checks the name before it closes.
void press_ok(QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); }

// A box or dialog without a window of its own to stand over goes over the program's
// frontmost one: a Wayland compositor places an unparented window anywhere, and the toolkit's
// active window is often none there.
QWidget* frontmost_window() {
    if (auto* modal = dynamic_cast<TForm*>(find_handle(last_active_popup(nullptr))))
        if (QWidget* w = widget_of(modal))
            return w->window();
    if (auto* active = dynamic_cast<TForm*>(find_handle(active_form_handle())))
        if (QWidget* w = widget_of(active))
            return w->window();
    if (TForm* main = Application ? Application->MainForm() : nullptr)
        if (QWidget* w = widget_of(main); w && w->isVisible())
            return w->window();
    return QApplication::activeWindow();
}

// A window not yet shown (a dialog that asks for its file before it opens) has nothing on
// the screen to stand over: a Wayland compositor ties a child of it to nothing, and an X11
// one to an invisible leader. The box or picker goes over the window the user sees instead.
QWidget* shown_window_of(const TControl* control) {
    QWidget* w = widget_of(control);
    return w && w->window()->isVisible() ? w->window() : nullptr;
}

QWidget* window_of_handle(HWND handle) {
    if (QWidget* w = shown_window_of(find_handle(handle)))
        return w;
    return frontmost_window();
}

// The window of the form that owns a dialog component, the nearest one that is shown.
QWidget* window_of_owner(const TComponent& component) {
    for (TComponent* c = component.Owner(); c; c = c->Owner())
        if (QWidget* w = shown_window_of(dynamic_cast<TControl*>(c)))
            return w;
    return frontmost_window();
}

bool at_or_below(const QString& path, const QString& top) {
    const QString p = QDir::cleanPath(path);
    return top == "/" || p == top || p.startsWith(top + '/');
}

} // namespace

int message_box(HWND owner, const String& text, const String& title, unsigned type) {
    if (!QApplication::instance())
        return 1;
    if (in_paint() || in_window_request()) {
        // A paint must not start a nested loop, and another process waits for the answer to
        // its request: the box follows once the paint is over or the answer has gone.
        after_window_request([owner, text, title, type] { message_box(owner, text, title, type); });
        return 1;
    }
    TDialogGuard<TCentredBox> box(window_of_handle(owner));
    box->setWindowTitle(qstr(title));
    box->setText(qstr(text));
    switch (type & 0xF0) {
    case 0x10: box->setIcon(QMessageBox::Critical); break;
    case 0x20: box->setIcon(QMessageBox::Question); break;
    case 0x30: box->setIcon(QMessageBox::Warning); break;
    case 0x40: box->setIcon(QMessageBox::Information); break;
    default: break;
    }
    const std::vector<TBoxButton> buttons = buttons_of(type);
    QMessageBox::StandardButtons all;
    for (const TBoxButton& b : buttons)
        all |= b.button;
    box->setStandardButtons(all);
    const size_t default_index = (type >> 8) & 0x0F;
    if (default_index < buttons.size())
        box->setDefaultButton(buttons[default_index].button);
    // The frame's close box answers as Cancel would, or as the only button.
    box->setEscapeButton(box->button(buttons.size() == 1 ? buttons[0].button : buttons.back().button));
    // A box that went with its window answers as its close box would.
    const int pressed = box->exec();
    // The program's end closed the box: nobody answered it.
    if (Application && Application->Terminated())
        return 2;
    for (const TBoxButton& b : buttons)
        if (b.button == pressed)
            return b.result;
    return buttons.size() == 1 ? buttons[0].result : 2;
}

// ---- file dialogs

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

TOpenPictureDialog::TOpenPictureDialog(TComponent* owner) : TOpenDialog(owner) {
    Filter = u"All pictures (*.bmp;*.jpg;*.jpeg)|*.bmp;*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp|"
             u"JPEG images (*.jpg;*.jpeg)|*.jpg;*.jpeg";
}

namespace {

// The folder each kind of picker was last left in, for this run: a user who opened one file
// from a folder expects the next file of that kind there, not back in the home folder.
std::map<QString, QString>& last_folderS() {
    static std::map<QString, QString> folders;
    return folders;
}

QString kind_of(const TOpenDialog& from, bool saving) {
    return (saving ? QStringLiteral("save|") : QStringLiteral("open|")) + qstr(from.Filter);
}
const QString FOLDER_KIND = QStringLiteral("folder");

QString last_folder(const QString& kind) {
    const auto it = last_folderS().find(kind);
    return it == last_folderS().end() || !QFileInfo(it->second).isDir() ? QString() : it->second;
}

// A picker opens over the window it was asked from (else the program's main window), not at
// whatever corner the desktop puts a window without an owner.
void centre_over_owner(QDialog& dialog) {
    QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : QApplication::activeWindow();
    if (!owner && Application && Application->MainForm())
        owner = widget_of(Application->MainForm());
    if (owner)
        owner = owner->window();
    dialog.adjustSize();
    QRect area = owner && owner->isVisible() ? owner->frameGeometry() : QRect();
    if (area.isEmpty())
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    QRect frame(QPoint(0, 0), dialog.size());
    frame.moveCenter(area.center());
    dialog.move(frame.topLeft());
}

// Qt's file dialogs keep the folders the user went through, and the last one, in Qt's own
// settings file, where every program of the user reads them. Ours keep none: Qt's settings
// of this process are pointed where no file can ever be, so a dialog neither reads that
// file nor writes it. Done before the first dialog is made.
void keep_no_dialog_history() {
    static const bool pointed = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
        return true;
    }();
    (void)pointed;
}

// The toolkit's folder mode refuses a folder that does not exist yet; a folder typed in full
// below one that does (a new install folder) is taken as typed, and made by the caller.
class TFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (fileMode() == QFileDialog::Directory && !chosen.isEmpty() && !QFileInfo::exists(chosen.first()) &&
            QFileInfo(QFileInfo(chosen.first()).absolutePath()).isDir()) {
            QDialog::accept(); // NOLINT(bugprone-parent-virtual-call): past the file dialog's own test
            return;
        }
        QFileDialog::accept();
    }
};

void set_file_mode(QFileDialog& dialog, const TOpenDialog& from, bool saving) {
    if (from.Options & ofPickFolder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else if (saving) {
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(from.Options & ofFileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
}

void set_up(QFileDialog& dialog, const TOpenDialog& from, bool saving) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    set_file_mode(dialog, from, saving);
    if (from.Options & ofShowHidden)
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(from.Options & ofOverwritePrompt));
    if (!from.Filter.empty() && !(from.Options & ofPickFolder)) {
        const QStringList list = filter_of(from.Filter).split(";;");
        dialog.setNameFilters(list);
        if (from.FilterIndex >= 1 && from.FilterIndex <= list.size())
            dialog.selectNameFilter(list[from.FilterIndex - 1]);
    }
    if (!from.DefaultExt.empty())
        dialog.setDefaultSuffix(qstr(from.DefaultExt));
    if (!from.InitialDir.empty())
        dialog.setDirectory(qstr(from.InitialDir));
    else if (const QString last = last_folder(kind_of(from, saving)); !last.isEmpty())
        dialog.setDirectory(last);
    else // not the toolkit's last folder, which another kind of picker left
        dialog.setDirectory(QDir::homePath());
    if (!from.FileName.empty())
        dialog.selectFile(qstr(from.FileName));
    centre_over_owner(dialog);
}

} // namespace

bool TOpenDialog::Execute() {
    keep_no_dialog_history();
    TDialogGuard<TFileDialog> dialog(window_of_owner(*this), qstr(Title));
    set_up(*dialog.get(), *this, saving());
    running_ = true;
    dialog_ = dialog.get();
    const std::uint64_t serial = Serial();
    // A timer may still try to close a dialog that went with its window.
    QObject::connect(dialog.get(), &QObject::destroyed, [this, serial] {
        if (object_alive(this, serial))
            dialog_ = nullptr;
    });
    show_to_watcher(*dialog.get(), this);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // An owner that went away during the run took this component with it.
    if (!object_alive(this, serial))
        return false;
    dialog_ = nullptr;
    running_ = false;
    const bool ok = accepted && dialog.alive() && !dialog->selectedFiles().isEmpty();
    if (ok) {
        FileName = ustr(dialog->selectedFiles().first());
        last_folderS()[kind_of(*this, saving())] = QFileInfo(dialog->selectedFiles().first()).absolutePath();
        const QStringList list = dialog->nameFilters();
        const int index = static_cast<int>(list.indexOf(dialog->selectedNameFilter()));
        if (index >= 0)
            FilterIndex = index + 1;
    }
    return ok;
}

void TOpenDialog::CloseDialog() {
    if (dialog_)
        file_dialog(dialog_)->reject();
}

void TOpenDialog::PostClose() {
    if (!dialog_)
        return;
    QPointer<QFileDialog> dialog(file_dialog(dialog_));
    QTimer::singleShot(0, dialog.data(), [dialog] {
        if (!dialog)
            return;
        // A box the dialog put up ("file not found", "replace it?") would keep it on screen
        // until answered: it goes first.
        for (QDialog* inner : dialog->findChildren<QDialog*>())
            if (inner->isVisible())
                inner->reject();
        dialog->reject();
    });
}

bool select_folder(const String& title, const String& root, const String& start, bool new_folder_button, HWND parent,
                   String& folder) {
    keep_no_dialog_history();
    TDialogGuard<QFileDialog> dialog(window_of_handle(parent), qstr(title));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setOption(QFileDialog::ReadOnly, !new_folder_button);
    dialog->setFileMode(QFileDialog::Directory);
    QString top = root.empty() ? QString() : QDir::cleanPath(qstr(root));
    QString first = !start.empty() ? qstr(start) : last_folder(FOLDER_KIND);
    if (start.empty() && (first.isEmpty() || (!top.isEmpty() && !at_or_below(first, top))))
        first = !top.isEmpty() ? top : QDir::homePath();
    // A start outside the root would be unreachable; the tree is then not confined.
    if (!top.isEmpty() && !at_or_below(first, top))
        top.clear();
    dialog->setDirectory(first);
    if (!top.isEmpty()) {
        // The tree starts at the root: the user cannot climb above it.
        QFileDialog* d = dialog.get();
        QObject::connect(d, &QFileDialog::directoryEntered, d, [d, top](const QString& dir) {
            if (!at_or_below(dir, top))
                d->setDirectory(top);
        });
    }
    centre_over_owner(*dialog.get());
    show_to_watcher(*dialog.get(), nullptr);
    if (dialog->exec() != QDialog::Accepted || !dialog.alive() || dialog->selectedFiles().isEmpty())
        return false;
    QString chosen = dialog->selectedFiles().first();
    while (chosen.size() > 1 && chosen.endsWith('/'))
        chosen.chop(1);
    folder = ustr(chosen);
    last_folderS()[FOLDER_KIND] = chosen;
    return true;
}

void forget_last_folders() { last_folderS().clear(); }
[[maybe_unused]] const bool folders_reset = plat::os::add_state_reset(forget_last_folders);

bool close_modal_dialog() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
        return true;
    }
    return false;
}

// ---- tests

String TDialogOnScreen::Title() const { return ustr(file_dialog(dialog_)->windowTitle()); }

String TDialogOnScreen::Folder() const { return ustr(file_dialog(dialog_)->directory().absolutePath()); }

String TDialogOnScreen::TypedName() const {
    auto* edit = file_dialog(dialog_)->findChild<QLineEdit*>("fileNameEdit");
    return edit ? ustr(edit->text()) : String();
}

std::vector<String> TDialogOnScreen::Filters() const {
    std::vector<String> out;
    for (const QString& f : file_dialog(dialog_)->nameFilters())
        out.push_back(ustr(f));
    return out;
}

int TDialogOnScreen::FilterIndex() const {
    QFileDialog* d = file_dialog(dialog_);
    return static_cast<int>(d->nameFilters().indexOf(d->selectedNameFilter())) + 1;
}

TRect TDialogOnScreen::Frame() const {
    const QRect r = file_dialog(dialog_)->frameGeometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool TDialogOnScreen::Saving() const { return file_dialog(dialog_)->acceptMode() == QFileDialog::AcceptSave; }

HWND TDialogOnScreen::OverForm() const {
    QWidget* parent = file_dialog(dialog_)->parentWidget();
    TControl* form = parent ? control_of_widget(parent) : nullptr;
    return form ? form->Handle() : nullptr;
}

bool TDialogOnScreen::PicksFolders() const {
    QFileDialog* d = file_dialog(dialog_);
    return d->fileMode() == QFileDialog::Directory && d->testOption(QFileDialog::ShowDirsOnly);
}

bool TDialogOnScreen::ShowsHidden() const { return (file_dialog(dialog_)->filter() & QDir::Hidden) != 0; }

bool TDialogOnScreen::NewFolderAllowed() const { return !file_dialog(dialog_)->testOption(QFileDialog::ReadOnly); }

void TDialogOnScreen::EnterFolder(const String& folder) {
    // Through the list's activation, as a double-click goes, once the folder is listed; the
    // dialog's own handling then applies (the typed name stays, the root holds).
    QFileDialog* d = file_dialog(dialog_);
    auto* view = d->findChild<QListView*>("listView");
    auto* model = d->findChild<QFileSystemModel*>();
    if (view && model) {
        const QString path = QDir::cleanPath(qstr(folder));
        QModelIndex index = model->index(path);
        for (int i = 0; i < 200 && !index.isValid(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            index = model->index(path);
        }
        if (index.isValid() && view->model() == model) {
            emit view->activated(index);
            return;
        }
    }
    d->setDirectory(qstr(folder));
    emit d->directoryEntered(d->directory().absolutePath());
}

void TDialogOnScreen::Choose(const String& path) {
    QFileDialog* d = file_dialog(dialog_);
    QString name = qstr(path);
    if (name.contains('/')) {
        const QFileInfo info(name);
        d->setDirectory(info.absolutePath());
        name = info.fileName();
    }
    if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit"))
        edit->setText(name);
    else
        d->selectFile(name);
    press_ok(d);
}

void TDialogOnScreen::TypeAndOpen(const String& text) {
    QFileDialog* d = file_dialog(dialog_);
    if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit"))
        edit->setText(qstr(text));
    else
        d->selectFile(qstr(text));
    press_ok(d);
}

void TDialogOnScreen::PressOk() { press_ok(file_dialog(dialog_)); }

void TDialogOnScreen::Cancel() { file_dialog(dialog_)->reject(); }

bool TDialogOnScreen::Gone() const { return !QApplication::allWidgets().contains(static_cast<QWidget*>(dialog_)); }

void watch_dialogs(TDialogWatcher watcher) { watcheR() = std::move(watcher); }
[[maybe_unused]] const bool watcher_reset = plat::os::add_state_reset([] { watch_dialogs(nullptr); });
