/*
 * Words the German messages for a feed that cannot be read as XML. One function frames a reason
 * with its line and column; the others supply such a reason, from an expat error code, the name of
 * an undeclared entity or the name of an encoding. No state is kept and each call returns a new
 * string, so a reason can be passed straight into the frame.
 */
#include "xml_error_text.h"

namespace tessholm {

// Both numbers are printed as given. expat counts columns from 0, so a column taken from it needs
// 1 added before the call.
std::string xml_failure_text(unsigned long line, unsigned long column, std::string_view reason) {
    return "Feed ist kein wohlgeformtes XML (Zeile " + std::to_string(line) + ", Spalte " + std::to_string(column) +
           "): " + std::string(reason);
}

std::string xml_error_text(XML_Error code) {
    switch (code) {
        case XML_ERROR_NO_MEMORY: return "nicht genug Speicher";
        case XML_ERROR_SYNTAX: return "Syntaxfehler";
        case XML_ERROR_NO_ELEMENTS: return "kein Element gefunden (leeres oder abgeschnittenes Dokument)";
        case XML_ERROR_INVALID_TOKEN: return "ungültiges Zeichen oder ungültige Auszeichnung";
        case XML_ERROR_UNCLOSED_TOKEN: return "nicht abgeschlossene Auszeichnung";
        case XML_ERROR_PARTIAL_CHAR: return "unvollständiges Zeichen";
        case XML_ERROR_TAG_MISMATCH: return "End-Tag passt nicht zum Start-Tag";
        case XML_ERROR_DUPLICATE_ATTRIBUTE: return "doppeltes Attribut";
        case XML_ERROR_JUNK_AFTER_DOC_ELEMENT: return "Inhalt nach dem Wurzelelement";
        case XML_ERROR_UNDEFINED_ENTITY: return "nicht deklarierte Entität";
        case XML_ERROR_RECURSIVE_ENTITY_REF: return "rekursiver Entitätsverweis";
        case XML_ERROR_BAD_CHAR_REF: return "Zeichenverweis auf ein unzulässiges Zeichen";
        case XML_ERROR_BINARY_ENTITY_REF: return "Verweis auf eine binäre Entität";
        case XML_ERROR_ATTRIBUTE_EXTERNAL_ENTITY_REF: return "Verweis auf eine externe Entität in einem Attribut";
        case XML_ERROR_MISPLACED_XML_PI: return "XML-Deklaration nicht am Anfang des Dokuments";
        case XML_ERROR_UNKNOWN_ENCODING: return "unbekannte Zeichenkodierung";
        case XML_ERROR_INCORRECT_ENCODING: return "die Zeichenkodierung in der XML-Deklaration ist falsch";
        case XML_ERROR_UNCLOSED_CDATA_SECTION: return "nicht abgeschlossener CDATA-Abschnitt";
        case XML_ERROR_UNBOUND_PREFIX: return "nicht deklariertes Namensraum-Präfix";
        case XML_ERROR_UNDECLARING_PREFIX: return "Namensraum-Präfix darf nicht aufgehoben werden";
        case XML_ERROR_XML_DECL: return "fehlerhafte XML-Deklaration";
        case XML_ERROR_PUBLICID: return "unzulässige Zeichen in der Public-ID";
        case XML_ERROR_RESERVED_PREFIX_XML:
        case XML_ERROR_RESERVED_PREFIX_XMLNS:
        case XML_ERROR_RESERVED_NAMESPACE_URI: return "reserviertes Namensraum-Präfix oder reservierter Namensraum";
        case XML_ERROR_AMPLIFICATION_LIMIT_BREACH:
            return "Entitäten wachsen unverhältnismäßig zum Dokument an (Schutz vor Expansionsangriffen)";
        // Leaves the switch for the numbered fallback, so a code without a German text still
        // yields a message.
        default: break;
    }
    // XML_ErrorString returns null for a code that it has no text for, and appending null to a
    // string is undefined. XML_ERROR_NONE, for example, gives "XML-Fehler 0 (unbekannt)".
    const XML_LChar* english = XML_ErrorString(code);
    return "XML-Fehler " + std::to_string(static_cast<int>(code)) + " (" + (english ? english : "unbekannt") + ")";
}

// Takes the bare name, since the ampersand and the semicolon are added here: nbsp appears as
// &nbsp; in the message.
std::string undeclared_entity_text(std::string_view name) {
    return "nicht deklarierte Entität „&" + std::string(name) + ";“";
}

std::string unusable_encoding_text(std::string_view name) {
    return "Zeichenkodierung „" + std::string(name) + "“ kann für XML nicht verwendet werden";
}

}  // namespace tessholm
