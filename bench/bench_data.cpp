/*
 * Builds repeatable sample data from word tables and seeded generators. A record index is first
 * mapped to a story, the story is rebuilt from its own index and the seed, and the title is then
 * woven around the story's words, so articles of one story share vocabulary without sharing a
 * title. The records take their other fields from one generator that runs through all of them, and
 * their times from the index alone or with a random offset. No state is kept between calls, so the
 * same arguments give the same data within one build. The temporary folder at the end is
 * independent of the generators.
 */
#include "bench_data.h"

#include "tessholm/analysis/categories.h"
#include "tessholm/net/web_address.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

#include <unistd.h>

namespace tessholm::bench {

namespace {

// Words of island news, each a title token (four letters or more) and
// shorter than the eight letters that alone make two titles similar.
constexpr std::array<const char*, 160> WORDS = {
    "Hafen",   "Fähre",   "Sturm",   "Insel",   "Strand",  "Deich",   "Watt",    "Kurtaxe", "Rathaus", "Schule",
    "Polizei", "Feuer",   "Brand",   "Unfall",  "Regen",   "Wind",    "Flut",    "Ebbe",    "Robben",  "Möwen",
    "Kutter",  "Fischer", "Krabben", "Austern", "Dünen",   "Leuchte", "Turm",    "Kirche",  "Pastor",  "Markt",
    "Konzert", "Chor",    "Theater", "Kino",    "Museum",  "Kunst",   "Maler",   "Bücher",  "Lesung",  "Schiff",
    "Urlaub",  "Gäste",   "Hotel",   "Pension", "Camping", "Preise",  "Miete",   "Wohnung", "Bauplan", "Bagger",
    "Straße",  "Radweg",  "Busse",   "Bahn",    "Gleise",  "Brücke",  "Anleger", "Boote",   "Segler",  "Regatta",
    "Surfer",  "Kiter",   "Sommer",  "Winter",  "Herbst",  "Ostern",  "Advent",  "Anker",   "Ferien",  "Kinder",
    "Jugend",  "Kapitän", "Ärzte",   "Klinik",  "Lotse",   "Notarzt", "Retter",  "Einsatz", "Alarm",   "Warnung",
    "Orkan",   "Nebel",   "Eiszeit", "Schnee",  "Hitze",   "Dürre",   "Wasser",  "Strom",   "Netz",    "Funk",
    "Kabel",   "Windrad", "Solar",   "Klima",   "Natur",   "Vögel",   "Seehund", "Wale",    "Fische",  "Quallen",
    "Algen",   "Plastik", "Müll",    "Abfall",  "Kran",    "Helfer",  "Verein",  "Sport",   "Fußball", "Lauf",
    "Sieger",  "Pokal",   "Rekord",  "Bilanz",  "Werft",   "Steuer",  "Kosten",  "Geld",    "Damm",    "Antrag",
    "Beirat",  "Bürger",  "Wahl",    "Streit",  "Klage",   "Gericht", "Urteil",  "Plan",    "Projekt", "Umbau",
    "Neubau",  "Abriss",  "Mole",    "Priel",   "Feier",   "Kurpark", "Andacht", "Frauen",  "Männer",  "Familie",
    "Arbeit",  "Betrieb", "Laden",   "Bäcker",  "Kaffee",  "Küche",   "Gastro",  "Sauna",   "Saison",  "Ansturm",
    "Wellen",  "Ausfall", "Gezeit",  "Salz",    "Heide",   "Schafe",  "Pferde",  "Reiter",  "Pegel",   "Küste"};

// Words that join the story words into a headline; none is a title token.
constexpr std::array<const char*, 24> JOINERS = {"auf",  "der", "die",  "und",  "für",   "mit",   "nach", "bei",
                                                 "über", "vor", "wird", "neue", "gegen", "nicht", "zum",  "im",
                                                 "an",   "am",  "es",   "so",   "wie",   "ein",   "eine", "von"};

// Halves of place names of the islands and the coast, each shorter than eight
// letters (about 2,000 of them): a story happens at one place.
constexpr std::array<const char*, 40> PLACE_HEADS = {
    "Ut",  "Bru", "Lüt", "Hal", "Wes", "Nor", "Sü",  "Ost", "Kam", "Bor", "Wit", "Ran", "Hed", "Mor",
    "Ol",  "Tin", "Has", "Kei", "Dag", "Fal", "Kli", "Ham", "Ned", "Ris", "Tet", "Wen", "Ahr", "Bül",
    "Eid", "Gol", "Hus", "Jem", "Kol", "Lem", "Mes", "Nie", "Och", "Pel", "Rod", "Sta"};
// The longest place has 3 + 4 = 7 letters ("Lüt" + "sand") and the shortest 2 + 2 = 4 ("Ut" +
// "au"). A longer half would push places to eight letters, and then a shared place alone would
// make two titles similar.
constexpr std::array<const char*, 50> PLACE_TAILS = {
    "sand", "holt", "warf", "büll", "dorf", "sum",  "wik",  "hörn", "koog", "feld", "rum",  "ens",  "ing",
    "lund", "bek",  "ort",  "hof",  "kamp", "horn", "wurt", "gat",  "tief", "riff", "sund", "hage", "loh",
    "mark", "siel", "au",   "ahn",  "bur",  "dam",  "ede",  "ell",  "emm",  "ers",  "hus",  "ich",  "itz",
    "ken",  "lin",  "lau",  "mer",  "nes",  "ode",  "rup",  "sen",  "tum",  "ven",  "wold"};

// First and second halves of the long compounds that name a story (about
// 2,400 of them): a compound of eight letters or more alone makes two titles
// similar, so two stories meet only when they share one.
constexpr std::array<const char*, 48> COMPOUND_HEADS = {
    "Hafen",     "Fähr",     "Sturm",  "Insel",  "Strand",  "Deich",   "Watt",     "Kur",     "Gemeinde", "Schul",
    "Feuer",     "Flut",     "Robben", "Kutter", "Dünen",   "Kirchen", "Markt",    "Museums", "Urlaubs",  "Hotel",
    "Wohnungs",  "Straßen",  "Rad",    "Bahn",   "Brücken", "Segel",   "Sommer",   "Winter",  "Kinder",   "Jugend",
    "Klinik",    "Rettungs", "Orkan",  "Strom",  "Wind",    "Klima",   "Natur",    "Vogel",   "Müll",     "Sport",
    "Haushalts", "Steuer",   "Bürger", "Wahl",   "Bau",     "Gastro",  "Fahrplan", "Pegel"};
// The shortest heads have three letters and the shortest tails five, so "Bau" + "klage" gives
// exactly the eight letters a compound needs. A shorter half in either table would yield compounds
// that no longer tie a story together on their own.
constexpr std::array<const char*, 50> COMPOUND_TAILS = {
    "sanierung",  "erweiterung", "konzept",     "gutachten", "verordnung", "beschluss", "debatte",  "streit",
    "zuschuss",   "ausbau",      "neubau",      "abriss",    "sperrung",   "eröffnung", "jubiläum", "festival",
    "wettbewerb", "saison",      "bilanz",      "statistik", "prognose",   "warnung",   "schaden",  "einsatz",
    "kontrolle",  "verbot",      "gebühr",      "steuer",    "tarif",      "vertrag",   "auftrag",  "planung",
    "verein",     "verband",     "beirat",      "leitung",   "personal",   "mangel",    "rekord",   "projekt",
    "umbau",      "wechsel",     "versammlung", "petition",  "klage",      "urteil",    "reform",   "pläne",
    "gipfel",     "initiative"};

// About sixty publishers: local papers, radio, agencies, portals.
constexpr std::array<const char*, 60> PUBLISHERS = {"Inselbote",
                                                    "Nordsee-Zeitung",
                                                    "Hallig-Kurier",
                                                    "Tessholmer Blatt",
                                                    "Küstenradio",
                                                    "Wattenpost",
                                                    "Brunsholter Anzeiger",
                                                    "Ostfriesen-Rundschau",
                                                    "NDR",
                                                    "Radio Nord",
                                                    "dpa",
                                                    "epd",
                                                    "Kieler Nachrichten",
                                                    "Husumer Tageblatt",
                                                    "Sylter Rundschau",
                                                    "Friesenblatt",
                                                    "Dithmarscher Landeszeitung",
                                                    "Elbe-Jeetzel-Zeitung",
                                                    "Hamburger Abendblatt",
                                                    "Die Welt",
                                                    "Süddeutsche Zeitung",
                                                    "Der Spiegel",
                                                    "Die Zeit",
                                                    "FAZ",
                                                    "taz",
                                                    "Bild",
                                                    "Stern",
                                                    "Focus",
                                                    "t-online",
                                                    "Merkur",
                                                    "RND",
                                                    "SHZ",
                                                    "Wilhelmshavener Zeitung",
                                                    "Jeversches Wochenblatt",
                                                    "Anzeiger für Harlingerland",
                                                    "Emder Zeitung",
                                                    "Ostfriesischer Kurier",
                                                    "Borkumer Zeitung",
                                                    "Inselradio",
                                                    "Küstenkurier",
                                                    "Watt-TV",
                                                    "Nordsee-TV",
                                                    "Insel-Portal",
                                                    "Urlaubsmagazin",
                                                    "Reiseblog Nord",
                                                    "Segler-Zeitung",
                                                    "Fischerblatt",
                                                    "Deichbote",
                                                    "Marschbote",
                                                    "Geestbote",
                                                    "Hafenzeitung",
                                                    "Friesischer Rundfunk",
                                                    "Landeszeitung",
                                                    "Wochenspiegel",
                                                    "Stadtanzeiger",
                                                    "Kreisblatt",
                                                    "Nordfriesland-Tageblatt",
                                                    "Amrumer Nachrichten",
                                                    "Föhrer Bote",
                                                    "Halligfunk"};

// Whole sentences without a blank or line break at the end: realistic_prose and realistic_records
// put their own separators between them.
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

namespace {

// One story: the place and the words its headlines are made of; a third of
// the stories also carry a long compound that names them.
struct Story {
    // Head and tail joined without a blank, as in "Ut" + "holt" = "Utholt", so it counts as one
    // word of the title.
    std::string place;
    // Empty for the stories without a compound; realistic_title tests for that before it adds the
    // word.
    std::string compound;
    // Two different entries of WORDS. They point at string literals, so a copied Story stays
    // valid; they are null only until story() has filled them.
    std::array<const char*, 2> words{};
};

// Derives the story from its index and the seed alone. Each article of a story calls this again
// and gets the same place, words and compound, so nothing has to be remembered between titles. The
// seed arithmetic is unsigned and wraps around for large indexes, which is well defined and
// harmless here. The order of the draws is part of the result: an added or moved draw changes the
// stories.
Story story(std::size_t story_index, unsigned seed) {
    std::mt19937 random(seed * 31u + static_cast<unsigned>(story_index) * 104729u);
    Story story;
    story.place = std::string(PLACE_HEADS[random() % PLACE_HEADS.size()]) + PLACE_TAILS[random() % PLACE_TAILS.size()];
    if (random() % 3 == 0) {
        // The tail is drawn in a statement of its own, before the head, which fixes the order in
        // which the two draws are taken from the generator.
        std::string tail = COMPOUND_TAILS[random() % COMPOUND_TAILS.size()];
        story.compound = COMPOUND_HEADS[random() % COMPOUND_HEADS.size()] + tail;
    }
    story.words[0] = WORDS[random() % WORDS.size()];
    // Draws again until the second word differs from the first. Comparing the pointers is enough
    // because both come from the same table, whose entries are all different.
    do story.words[1] = WORDS[random() % WORDS.size()];
    while (story.words[1] == story.words[0]);
    return story;
}

// Stories are told by one to six articles, most by one or two: the story of
// the record at index.
std::size_t story_of(std::size_t index) {
    // Runs of 1, 2, 1, 3, 1, 2, 6, 1, 4 ... records in a repeating pattern of 21 records and 9 stories.
    constexpr std::array<std::size_t, 9> RUN = {1, 2, 1, 3, 1, 2, 6, 1, 4};
    // The run lengths add up to 21, which is why 21 and 9 appear here as the records and stories
    // of one cycle; a change to RUN must change both numbers. Index 25 gives cycle 1 and offset 4;
    // taking off the runs 1, 2 and 1 leaves offset 0 at story 3, so the result is 1 * 9 + 3 = 12.
    const std::size_t cycle = index / 21;
    // The offset is below the sum of the runs, so the loop stops before it can read past the end
    // of RUN.
    std::size_t offset = index % 21, story = 0;
    while (offset >= RUN[story]) offset -= RUN[story++];
    return cycle * 9 + story;
}

// The UTC time stamp the given minutes before the end of 2026.
std::string stamp_before_year_end(long minutes_back) {
    // Zero-initialised, so the seconds are 0. As only whole minutes are subtracted, the fixed
    // ":00" in the format below is exact.
    std::tm end{};
    // struct tm counts years from 1900 and months from 0, so month 11 is December.
    end.tm_year = 2026 - 1900;
    end.tm_mon = 11;
    end.tm_mday = 31;
    end.tm_hour = 23;
    end.tm_min = 59;
    // timegm reads the fields as UTC, where mktime would apply the machine's time zone and make
    // the stamps differ between machines. 0 minutes back gives 2026-12-31T23:59:00+00:00, and 1500
    // minutes (25 hours) back gives 2026-12-30T22:59:00+00:00.
    const std::time_t time = timegm(&end) - static_cast<std::time_t>(minutes_back) * 60;
    std::tm utc{};
    gmtime_r(&time, &utc);
    // The stamp takes 25 characters and the closing null, so it fits.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:00+00:00", &utc);
    return stamp;
}

}  // namespace

// Depends on nothing but index and seed, so a caller can ask for one title without making those
// before it. Two generators are at work: the story's, shared by its articles, and one per index,
// which varies the extra word, the length and the joiners from article to article.
std::string realistic_title(std::size_t index, unsigned seed) {
    const Story told = story(story_of(index), seed);
    std::mt19937 random(seed + static_cast<unsigned>(index) * 7919u);
    // The story's place, words and compound, one other word, and words that
    // join them into 6 to 14 words.
    std::vector<std::string> words = {told.place, told.words[0], told.words[1]};
    if (!told.compound.empty()) words.push_back(told.compound);
    const char* other = nullptr;
    // The extra word must differ from both story words, or the title would hold one of them twice.
    do other = WORDS[random() % WORDS.size()];
    while (other == told.words[0] || other == told.words[1]);
    // The position runs from 0 to words.size(), so the extra word may also come first or last.
    words.insert(words.begin() + static_cast<std::ptrdiff_t>(random() % (words.size() + 1)), other);
    // Between 6 and 14. At this point there are 4 words, or 5 with a compound, so at least one
    // joiner is always added: a title with a compound and length 14 gets nine.
    const std::size_t length = 6 + random() % 9;
    while (words.size() < length) {
        // Starts at 1, so a joiner never comes before the first word and the title opens with a
        // capitalised one. It may still land at the end.
        const std::size_t at = 1 + random() % words.size();
        words.insert(words.begin() + static_cast<std::ptrdiff_t>(at), JOINERS[random() % JOINERS.size()]);
    }
    std::string title;
    for (const auto& word : words) title += (title.empty() ? "" : " ") + word;
    return title;
}

// Adds whole sentences until the size is reached, so the text is usually longer than asked for, by
// less than one sentence and its separator, and it ends in a blank or an empty line. Sizes count
// UTF-8 bytes, in which an umlaut takes two. Zero bytes give an empty text.
std::string realistic_prose(std::size_t bytes, unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < bytes) {
        text += SENTENCES[random() % SENTENCES.size()];
        text += random() % 6 == 0 ? "\n\n" : " ";
    }
    return text;
}

// The draws do not depend on n, so record i has the same content in a small and a large set and
// only its time stamps move. All records share one generator: an added, removed or reordered draw
// changes the records after it as well, though not the titles, which have generators of their own.
std::vector<ArticleRecord> realistic_records(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<ArticleRecord> records;
    records.reserve(n);
    // Newest first, spread evenly over the year before 2026-12-31.
    const long year_minutes = 365L * 24 * 60;
    // 10,000 records lie 525,600 / 10,000 = 52 minutes apart. The inner max avoids a division by
    // zero for n = 0; the outer one keeps the step at one minute or more, so beyond 525,600
    // records the set reaches back more than a year.
    const long step = std::max(1L, year_minutes / static_cast<long>(std::max<std::size_t>(n, 1)));
    for (std::size_t i = 0; i < n; ++i) {
        ArticleRecord record;
        record.title = realistic_title(i, seed);
        record.source = PUBLISHERS[random() % PUBLISHERS.size()];
        // The number is different for each record, so no two records share an address. The query
        // part is there for final_url to drop.
        record.url = "https://www.inselbote.de/nachrichten/" + std::to_string(100000 + i) + "-artikel.html?ref=rss";
        record.record_id = record_id(record.url);
        // One record in four ends at an address without "?ref=rss", as after a redirect; for the
        // others both addresses are equal.
        record.final_url = random() % 4 == 0 ? record.url.substr(0, record.url.find('?')) : record.url;
        const long minutes_back = static_cast<long>(i) * step;
        record.fetched_at = stamp_before_year_end(minutes_back);
        // Feeds mostly give the publication time, up to a few hours earlier.
        record.published = random() % 10 == 0 ? "" : stamp_before_year_end(minutes_back + 5 + random() % 240);
        // 0 to 100 inclusive; the label is derived from the score, so the two always agree: 75 and
        // more is "hoch", 40 to 74 "mittel", the rest "niedrig".
        record.relevance_score = static_cast<std::int64_t>(random() % 101);
        record.relevance_label = record.relevance_score >= 75   ? "hoch"
                                 : record.relevance_score >= 40 ? "mittel"
                                                                : "niedrig";
        record.source_assessment = "Medienquelle (Domainheuristik; Inhalt nicht automatisch verifiziert)";
        // The key points are the very sentences of the summary. Each is drawn independently, so
        // one may occur twice.
        for (int s = 0; s < 3; ++s) {
            std::string sentence = SENTENCES[random() % SENTENCES.size()];
            record.summary += (s ? " " : "") + sentence;
            record.key_points.push_back(sentence);
        }
        // Has to follow the loop above, since the categories are taken from the title and the
        // complete summary.
        record.categories = classify_categories(record.title + " " + record.summary);
        record.matched_keywords = {"Tessholm"};
        if (random() % 3 == 0) record.matched_keywords.push_back("Nordsee");
        // One record in five counts as not loaded, and exactly those carry an error text.
        record.content_available = random() % 5 != 0;
        record.error = record.content_available
                           ? ""
                           : "Artikel konnte nicht vollständig geladen werden: HTTP-Status 404 (Not Found)";
        records.push_back(std::move(record));
    }
    return records;
}

// The process id keeps benchmarks that run at the same time apart. Within one process each live
// folder needs its own name: two with the same name would share a path, and the first one
// destroyed would remove it for both. Throws if the folder cannot be created.
BenchFolder::BenchFolder(const std::string& name)
    : path(std::filesystem::temp_directory_path() / ("tessholm-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
}

BenchFolder::~BenchFolder() {
    std::error_code ignored;
    // The overload with an error code reports a failed removal there instead of throwing, since an
    // exception leaving a destructor would end the program.
    std::filesystem::remove_all(path, ignored);
}

}  // namespace tessholm::bench
