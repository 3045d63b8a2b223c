#include "settings/automatic_fetch_row.h"

#include "parts/window_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QValidator>

#include <algorithm>

namespace tessholm {
namespace {

// A number typed beyond the range becomes its nearest end when the input is
// complete, rather than being refused key by key or falling back unseen.
class MinutesBox : public QSpinBox {
public:
    MinutesBox() {
        setObjectName(QStringLiteral("automatic_fetch_minutes"));
        setRange(MIN_FETCH_INTERVAL_MINUTES, MAX_FETCH_INTERVAL_MINUTES);
        setToolTip(QStringLiteral("%1 bis %2 Minuten").arg(MIN_FETCH_INTERVAL_MINUTES).arg(MAX_FETCH_INTERVAL_MINUTES));
    }

protected:
    QValidator::State validate(QString& input, int& position) const override {
        const QValidator::State state = QSpinBox::validate(input, position);
        if (state != QValidator::Invalid) return state;
        // Digits beyond the range may still be typed; fixup brings them in.
        bool number = false;
        input.trimmed().toInt(&number);
        return number ? QValidator::Intermediate : QValidator::Invalid;
    }

    void fixup(QString& input) const override {
        bool number = false;
        const qlonglong typed = input.trimmed().toLongLong(&number);
        if (!number) return;
        input = QString::number(std::clamp<qlonglong>(typed, minimum(), maximum()));
    }
};

}  // namespace

AutomaticFetchRow::AutomaticFetchRow(const AutomaticFetchSettings& settings, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    enabled_ = new QCheckBox(QStringLiteral("Automatisch abrufen alle"));
    enabled_->setObjectName(QStringLiteral("automatic_fetch_check"));
    enabled_->setChecked(settings.enabled);
    minutes_ = new MinutesBox;
    minutes_->setValue(settings.every_minutes);
    // A number being typed is no setting yet: each digit would restart the wait.
    minutes_->setKeyboardTracking(false);
    at_start_ = new QCheckBox(QStringLiteral("Beim Start abrufen"));
    at_start_->setObjectName(QStringLiteral("fetch_at_start_check"));
    at_start_->setChecked(settings.at_start);
    row->addWidget(enabled_);
    row->addWidget(minutes_);
    row->addWidget(left_aligned_label(QStringLiteral("Minuten")));
    row->addSpacing(18);
    row->addWidget(at_start_);
    row->addStretch(1);

    const auto tell = [this] { emit settings_changed(this->settings()); };
    connect(enabled_, &QCheckBox::toggled, this, tell);
    connect(minutes_, &QSpinBox::valueChanged, this, tell);
    connect(at_start_, &QCheckBox::toggled, this, tell);
}

AutomaticFetchSettings AutomaticFetchRow::settings() const {
    return {.enabled = enabled_->isChecked(), .every_minutes = minutes_->value(), .at_start = at_start_->isChecked()};
}

}  // namespace tessholm
