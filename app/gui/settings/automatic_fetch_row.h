// The row that reads "[ ] Automatisch abrufen alle [60] Minuten   [ ] Beim
// Start abrufen": the check boxes automatic_fetch_check and
// fetch_at_start_check and the spin box automatic_fetch_minutes.
#pragma once

#include "settings/automatic_fetch_settings.h"

#include <QWidget>

class QCheckBox;
class QSpinBox;

namespace tessholm {

class AutomaticFetchRow : public QWidget {
    Q_OBJECT

public:
    explicit AutomaticFetchRow(const AutomaticFetchSettings& settings, QWidget* parent = nullptr);

    AutomaticFetchSettings settings() const;

signals:
    // The user changed a setting; the minutes once their input is complete.
    void settings_changed(const AutomaticFetchSettings& settings);

private:
    QCheckBox* enabled_ = nullptr;
    QSpinBox* minutes_ = nullptr;
    QCheckBox* at_start_ = nullptr;
};

}  // namespace tessholm
