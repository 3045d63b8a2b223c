#include "bench_data.h"

#include "tessholm/net/web_address.h"

#include <array>
#include <cstdio>
#include <random>

#include <unistd.h>

namespace tessholm::bench {

namespace {

constexpr std::array<const char*, 24> SUBJECTS = {"Fähre nach Tessholm",
                                                  "Inselbahn",
                                                  "Gemeinderat Utersand",
                                                  "Sturmflut an der Nordsee",
                                                  "Wattenmeer-Museum",
                                                  "Hafen Brunsholt",
                                                  "Ferienwohnungen",
                                                  "Hallig Lüttwarf",
                                                  "Seehundstation",
                                                  "Kurverwaltung",
                                                  "Inselschule",
                                                  "Deichbau",
                                                  "Wassertemperatur",
                                                  "Vogelschutzgebiet",
                                                  "Strandkorbvermietung",
                                                  "Orkantief",
                                                  "Inselkirche Ühlersk",
                                                  "Kunstausstellung",
                                                  "Wochenmarkt",
                                                  "Rettungsschwimmer",
                                                  "Windpark vor Tessholm",
                                                  "Fahrradverleih",
                                                  "Seebrücke",
                                                  "Leuchtturm"};
constexpr std::array<const char*, 16> EVENTS = {
    "fällt wegen Sturm aus", "erhält neue Förderung", "öffnet nach Umbau",  "beschließt höhere Kurtaxe",
    "meldet Rekordsaison",   "sucht Personal",        "wird teurer",        "feiert Jubiläum",
    "plant Erweiterung",     "warnt vor Hochwasser",  "bleibt geschlossen", "zieht Bilanz",
    "startet in die Saison", "bekommt neuen Leiter",  "streitet um Kosten", "lädt zum Konzert"};
constexpr std::array<const char*, 8> SOURCES = {
    "Inselbote",   "Nordsee-Zeitung", "Hallig-Kurier",        "Tessholmer Blatt",
    "Küstenradio", "Wattenpost",      "Brunsholter Anzeiger", "Ostfriesen-Rundschau"};
constexpr std::array<const char*, 12> SENTENCES = {
    "Die Gemeinde Tessholm hat am Dienstagabend über die Zukunft des Hafens beraten.",
    "Nach Angaben der Reederei fallen am Wochenende mehrere Fahrten der Fähre aus.",
    "Urlauber sollten sich vor der Anreise über die aktuellen Fahrpläne informieren.",
    "Der Bürgermeister sprach von einer schwierigen, aber lösbaren Aufgabe für die Insel.",
    "Im Museum ist bis Ende März eine Ausstellung zur Geschichte der Halligen zu sehen.",
    "Die Wassertemperatur an der Küste lag zuletzt bei neun Grad.",
    "Naturschützer begrüßen den Beschluss, das Vogelschutzgebiet zu erweitern.",
    "Die Kurverwaltung rechnet in diesem Jahr mit mehr als 200.000 Übernachtungen.",
    "Wegen des Orkans blieben Schulen und Kindergärten auf Utersand geschlossen.",
    "Der Markt auf dem Dorfplatz findet wie gewohnt jeden Donnerstag statt.",
    "Einheimische kritisieren, dass immer mehr Wohnungen als Ferienwohnungen vermietet werden.",
    "Die Deutsche Bahn und die Inselbahn stimmen ihre Anschlüsse künftig besser ab."};

}  // namespace

std::string realistic_title(std::size_t index, unsigned seed) {
    std::mt19937 random(seed + static_cast<unsigned>(index) * 7919u);
    std::string title = SUBJECTS[random() % SUBJECTS.size()];
    title += " ";
    title += EVENTS[random() % EVENTS.size()];
    if (random() % 3 == 0) title += std::string(" - ") + SOURCES[random() % SOURCES.size()];
    return title;
}

std::string realistic_prose(std::size_t bytes, unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < bytes) {
        text += SENTENCES[random() % SENTENCES.size()];
        text += random() % 6 == 0 ? "\n\n" : " ";
    }
    return text;
}

std::vector<ArticleRecord> realistic_records(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<ArticleRecord> records;
    records.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        ArticleRecord record;
        record.title = realistic_title(i, seed);
        record.url = "https://www.inselbote.de/nachrichten/" + std::to_string(100000 + i) + "-artikel.html?ref=rss";
        record.record_id = record_id(record.url);
        record.final_url = record.url;
        record.source = SOURCES[random() % SOURCES.size()];
        // Newest first: one record every ~50 minutes going back in time.
        long minutes = 60L * 24 * 400 - static_cast<long>(i) * 50;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "2026-%02ld-%02ldT%02ld:%02ld:00+00:00", 1 + (minutes / (60 * 24 * 31)) % 12,
                      1 + (minutes / (60 * 24)) % 28, (minutes / 60) % 24, minutes % 60);
        record.published = stamp;
        record.fetched_at = stamp;
        record.relevance_score = static_cast<std::int64_t>(random() % 101);
        record.relevance_label = record.relevance_score >= 75   ? "hoch"
                                 : record.relevance_score >= 40 ? "mittel"
                                                                : "niedrig";
        record.categories = {"Verkehr", "Tourismus"};
        record.source_assessment = "Medienquelle (Domainheuristik; Inhalt nicht automatisch verifiziert)";
        for (int s = 0; s < 5; ++s) {
            std::string sentence = SENTENCES[random() % SENTENCES.size()];
            record.summary += (s ? " " : "") + sentence;
            if (s < 3) record.key_points.push_back(sentence);
        }
        record.matched_keywords = {"Tessholm", "Nordsee"};
        record.content_available = random() % 5 != 0;
        record.error = record.content_available
                           ? ""
                           : "Artikel konnte nicht vollständig geladen werden: HTTP-Status 404 (Not Found)";
        records.push_back(std::move(record));
    }
    return records;
}

BenchFolder::BenchFolder(const std::string& name)
    : path(std::filesystem::temp_directory_path() / ("tessholm-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
}

BenchFolder::~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace tessholm::bench
