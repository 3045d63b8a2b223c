// German descriptions of system errors.
#include "tessholm/files/file_error.h"

#include <cerrno>

namespace tessholm {

// Turns error numbers into short German phrases for messages. A number without a phrase of its own
// comes out as "Systemfehler" and the number, and 0, which names no error, as "Unbekannter
// Fehler". The std::error_code overload reduces platform codes to errno values first and then uses
// this table.
std::string describe_system_error(int code) {
    switch (code) {
        case EACCES:
        case EPERM: return "Zugriff verweigert";
        case ENOSPC: return "Kein Speicherplatz mehr auf dem Datenträger";
        case EROFS: return "Das Dateisystem ist schreibgeschützt";
        case ENOENT: return "Datei oder Ordner nicht gefunden";
        case ENOTDIR: return "Ein Teil des Pfades ist kein Ordner";
        case EISDIR: return "Am Zielort steht ein Ordner";
        case EEXIST: return "Die Datei besteht bereits";
        case EFBIG: return "Die Datei ist zu groß";
        case EIO: return "Ein- oder Ausgabefehler";
        case ENAMETOOLONG: return "Der Pfad ist zu lang";
        case EMFILE:
        case ENFILE: return "Zu viele offene Dateien";
#ifdef EDQUOT  // not in the Windows C library
        case EDQUOT: return "Das Speicherkontingent ist erschöpft";
#endif
        case EBUSY: return "Die Datei ist in Gebrauch";
        case 0: return "Unbekannter Fehler";
        default: return "Systemfehler " + std::to_string(code);
    }
}

// On Windows the code can hold a system number, e.g. 5 for access denied, which maps to EACCES; a
// code without a generic equivalent keeps its own number in the text.
std::string describe_system_error(const std::error_code& error) {
    auto condition = error.default_error_condition();
    if (condition.category() == std::generic_category()) return describe_system_error(condition.value());
    return "Systemfehler " + std::to_string(error.value());
}

}  // namespace tessholm
