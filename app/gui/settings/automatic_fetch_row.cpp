#include "settings/automatic_fetch_row.h"

#include "parts/window_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace tessholm {

AutomaticFetchRow::AutomaticFetchRow(const AutomaticFetchSettings& settings, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    enabled_ = new QCheckBox(QStringLiteral("Automatisch abrufen alle"));
    enabled_->setObjectName(QStringLiteral("automatic_fetch_check"));
    enabled_->setChecked(settings.enabled);
    minutes_ = new QSpinBox;
    minutes_->setObjectName(QStringLiteral("automatic_fetch_minutes"));
    minutes_->setRange(MIN_FETCH_INTERVAL_MINUTES, MAX_FETCH_INTERVAL_MINUTES);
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
