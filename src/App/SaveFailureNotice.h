#pragma once

#include "Platform/NoticePresenter.h"

#include <QString>

#include <functional>

namespace quorrin {

// Tells the user of a failed save without taking the keyboard from the note
// being typed in, and keeps telling until the user closes the notice. Once a
// later attempt has saved everything, the notice says so, shown again if the
// user had closed it meanwhile. A quit put off until the changes are saved
// is told along with the failure, and that it goes ahead once they are.
class SaveFailureNotice {
public:
    static inline const QString failedTitle = QStringLiteral("便笺未能保存");
    static inline const QString savedTitle = QStringLiteral("便笺已保存");
    static inline const QString savedMessage = QStringLiteral("之前未能保存的内容现已全部保存。");
    static inline const QString quitPutOffMessage
        = QStringLiteral("退出已推迟，以免丢失未保存的更改；保存成功后 Quorrin 会自动退出。");
    static inline const QString quittingMessage = QStringLiteral("之前未能保存的内容现已全部保存，Quorrin 正在退出。");

    explicit SaveFailureNotice(NoticePresenter& notices);
    ~SaveFailureNotice();

    void failed(const QString& message);
    // A quit waits for the unsaved changes: the notice says so with the
    // failure last told, until they are saved.
    void quitPutOff();
    void saved();

    // The user closed the notice while the changes were still unsaved.
    std::function<void()> onClosedUnsaved;

private:
    void closed();
    void showFailure();

    enum class State { Quiet, Unsaved, Saved };
    NoticePresenter& m_notices;
    State m_state = State::Quiet;
    QString m_failure;        // the failure last told, while unsaved
    bool m_quitPutOff = false; // until the changes are saved
};

} // namespace quorrin
