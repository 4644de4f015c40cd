/*
 * Checks that ResolveZoneName turns a time-zone label into a zone name or into no value. One test
 * walks a long list of names and asks only that each resolves, which guards coverage; the other
 * compares exact results for a few chosen labels, which guards correctness. They complement each
 * other: a resolver that answered every label with the same zone would pass the first test and
 * fail the second, and one that knew only the chosen labels would do the reverse.
 */
#include "sandbox/policy/zone_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace sandbox {
namespace {

// The zone names of the plug-in's table of time-zone labels (the labels are
// "(GMT <offset>) <name>"), written out here: the sandbox shares no code
// with the plug-in.
constexpr const char* kTableNames = R"(
Etc/GMT+12 Etc/GMT+11 Pacific/Midway Pacific/Niue Pacific/Pago_Pago Pacific/Samoa
US/Samoa Etc/GMT+10 HST Pacific/Honolulu Pacific/Johnston Pacific/Rarotonga
Pacific/Tahiti US/Hawaii Pacific/Marquesas America/Adak America/Atka Etc/GMT+9
Pacific/Gambier US/Aleutian America/Anchorage America/Juneau America/Metlakatla
America/Nome America/Sitka America/Yakutat Etc/GMT+8 Pacific/Pitcairn US/Alaska
America/Creston America/Dawson America/Dawson_Creek America/Ensenada America/Hermosillo
America/Los_Angeles America/Phoenix America/Santa_Isabel America/Tijuana
America/Vancouver America/Whitehorse Canada/Pacific Canada/Yukon Etc/GMT+7 MST
Mexico/BajaNorte PST8PDT US/Arizona US/Pacific US/Pacific-New America/Belize
America/Boise America/Cambridge_Bay America/Chihuahua America/Costa_Rica America/Denver
America/Edmonton America/El_Salvador America/Guatemala America/Inuvik America/Managua
America/Mazatlan America/Ojinaga America/Regina America/Shiprock America/Swift_Current
America/Tegucigalpa America/Yellowknife Canada/East-Saskatchewan Canada/Mountain
Canada/Saskatchewan Etc/GMT+6 MST7MDT Mexico/BajaSur Navajo Pacific/Galapagos US/Mountain
America/Atikokan America/Bahia_Banderas America/Bogota America/Cancun America/Cayman
America/Chicago America/Coral_Harbour America/Eirunepe America/Guayaquil
America/Indiana/Knox America/Indiana/Tell_City America/Jamaica America/Knox_IN
America/Lima America/Matamoros America/Menominee America/Merida America/Mexico_City
America/Monterrey America/North_Dakota/Beulah America/North_Dakota/Center
America/North_Dakota/New_Salem America/Panama America/Porto_Acre America/Rainy_River
America/Rankin_Inlet America/Resolute America/Rio_Branco America/Winnipeg Brazil/Acre
CST6CDT Canada/Central Chile/EasterIsland EST Etc/GMT+5 Jamaica Mexico/General
Pacific/Easter US/Central US/Indiana-Starke America/Caracas America/Anguilla
America/Antigua America/Aruba America/Asuncion America/Barbados America/Blanc-Sablon
America/Boa_Vista America/Campo_Grande America/Cuiaba America/Curacao America/Detroit
America/Dominica America/Fort_Wayne America/Grand_Turk America/Grenada America/Guadeloupe
America/Guyana America/Havana America/Indiana/Indianapolis America/Indiana/Marengo
America/Indiana/Petersburg America/Indiana/Vevay America/Indiana/Vincennes
America/Indiana/Winamac America/Indianapolis America/Iqaluit America/Kentucky/Louisville
America/Kentucky/Monticello America/Kralendijk America/La_Paz America/Louisville
America/Lower_Princes America/Manaus America/Marigot America/Martinique America/Montreal
America/Montserrat America/Nassau America/New_York America/Nipigon America/Pangnirtung
America/Port-au-Prince America/Port_of_Spain America/Porto_Velho America/Puerto_Rico
America/Santo_Domingo America/St_Barthelemy America/St_Kitts America/St_Lucia
America/St_Thomas America/St_Vincent America/Thunder_Bay America/Toronto America/Tortola
America/Virgin Brazil/West Canada/Eastern Cuba EST5EDT Etc/GMT+4 US/East-Indiana
US/Eastern US/Michigan America/Araguaina America/Argentina/Buenos_Aires
America/Argentina/Catamarca America/Argentina/ComodRivadavia America/Argentina/Cordoba
America/Argentina/Jujuy America/Argentina/La_Rioja America/Argentina/Mendoza
America/Argentina/Rio_Gallegos America/Argentina/Salta America/Argentina/San_Juan
America/Argentina/San_Luis America/Argentina/Tucuman America/Argentina/Ushuaia
America/Bahia America/Belem America/Buenos_Aires America/Catamarca America/Cayenne
America/Cordoba America/Fortaleza America/Glace_Bay America/Goose_Bay America/Halifax
America/Jujuy America/Maceio America/Mendoza America/Moncton America/Montevideo
America/Paramaribo America/Recife America/Rosario America/Santarem America/Santiago
America/Sao_Paulo America/Thule Antarctica/Palmer Antarctica/Rothera Atlantic/Bermuda
Atlantic/Stanley Brazil/East Canada/Atlantic Chile/Continental Etc/GMT+3 America/St_Johns
Canada/Newfoundland America/Godthab America/Miquelon America/Noronha
Atlantic/South_Georgia Brazil/DeNoronha Etc/GMT+2 Atlantic/Cape_Verde Etc/GMT+1
Africa/Abidjan Africa/Accra Africa/Bamako Africa/Banjul Africa/Bissau Africa/Conakry
Africa/Dakar Africa/Freetown Africa/Lome Africa/Monrovia Africa/Nouakchott
Africa/Ouagadougou Africa/Sao_Tome Africa/Timbuktu America/Danmarkshavn
America/Scoresbysund Atlantic/Azores Atlantic/Reykjavik Atlantic/St_Helena Etc/GMT
Etc/GMT+0 Etc/GMT-0 Etc/GMT0 Etc/Greenwich Etc/UCT Etc/UTC Etc/Universal Etc/Zulu GMT
GMT+0 GMT-0 GMT0 Greenwich Iceland UCT UTC Universal Zulu Africa/Algiers Africa/Bangui
Africa/Brazzaville Africa/Casablanca Africa/Douala Africa/El_Aaiun Africa/Kinshasa
Africa/Lagos Africa/Libreville Africa/Luanda Africa/Malabo Africa/Ndjamena Africa/Niamey
Africa/Porto-Novo Africa/Tunis Africa/Windhoek Atlantic/Canary Atlantic/Faeroe
Atlantic/Faroe Atlantic/Madeira Eire Etc/GMT-1 Europe/Belfast Europe/Dublin
Europe/Guernsey Europe/Isle_of_Man Europe/Jersey Europe/Lisbon Europe/London GB GB-Eire
Portugal WET Africa/Blantyre Africa/Bujumbura Africa/Cairo Africa/Ceuta Africa/Gaborone
Africa/Harare Africa/Johannesburg Africa/Kigali Africa/Lubumbashi Africa/Lusaka
Africa/Maputo Africa/Maseru Africa/Mbabane Africa/Tripoli Antarctica/Troll
Arctic/Longyearbyen Atlantic/Jan_Mayen CET Egypt Etc/GMT-2 Europe/Amsterdam
Europe/Andorra Europe/Belgrade Europe/Berlin Europe/Bratislava Europe/Brussels
Europe/Budapest Europe/Busingen Europe/Copenhagen Europe/Gibraltar Europe/Kaliningrad
Europe/Ljubljana Europe/Luxembourg Europe/Madrid Europe/Malta Europe/Monaco Europe/Oslo
Europe/Paris Europe/Podgorica Europe/Prague Europe/Rome Europe/San_Marino Europe/Sarajevo
Europe/Skopje Europe/Stockholm Europe/Tirane Europe/Vaduz Europe/Vatican Europe/Vienna
Europe/Warsaw Europe/Zagreb Europe/Zurich Libya MET Poland Africa/Addis_Ababa
Africa/Asmara Africa/Asmera Africa/Dar_es_Salaam Africa/Djibouti Africa/Juba
Africa/Kampala Africa/Khartoum Africa/Mogadishu Africa/Nairobi Antarctica/Syowa Asia/Aden
Asia/Amman Asia/Baghdad Asia/Bahrain Asia/Beirut Asia/Damascus Asia/Gaza Asia/Hebron
Asia/Istanbul Asia/Jerusalem Asia/Kuwait Asia/Nicosia Asia/Qatar Asia/Riyadh
Asia/Tel_Aviv EET Etc/GMT-3 Europe/Athens Europe/Bucharest Europe/Chisinau
Europe/Helsinki Europe/Istanbul Europe/Kiev Europe/Mariehamn Europe/Minsk Europe/Moscow
Europe/Nicosia Europe/Riga Europe/Simferopol Europe/Sofia Europe/Tallinn Europe/Tiraspol
Europe/Uzhgorod Europe/Vilnius Europe/Volgograd Europe/Zaporozhye Indian/Antananarivo
Indian/Comoro Indian/Mayotte Israel Turkey W-SU Asia/Dubai Asia/Muscat Asia/Tbilisi
Asia/Yerevan Etc/GMT-4 Europe/Samara Indian/Mahe Indian/Mauritius Indian/Reunion
Asia/Kabul Asia/Tehran Iran Antarctica/Mawson Asia/Aqtau Asia/Aqtobe Asia/Ashgabat
Asia/Ashkhabad Asia/Baku Asia/Dushanbe Asia/Karachi Asia/Oral Asia/Samarkand
Asia/Tashkent Asia/Yekaterinburg Etc/GMT-5 Indian/Kerguelen Indian/Maldives Asia/Calcutta
Asia/Colombo Asia/Kolkata Asia/Kathmandu Asia/Katmandu Antarctica/Vostok Asia/Almaty
Asia/Bishkek Asia/Dacca Asia/Dhaka Asia/Kashgar Asia/Novosibirsk Asia/Omsk Asia/Qyzylorda
Asia/Thimbu Asia/Thimphu Asia/Urumqi Etc/GMT-6 Indian/Chagos Asia/Rangoon Indian/Cocos
Antarctica/Davis Asia/Bangkok Asia/Ho_Chi_Minh Asia/Hovd Asia/Jakarta Asia/Krasnoyarsk
Asia/Novokuznetsk Asia/Phnom_Penh Asia/Pontianak Asia/Saigon Asia/Vientiane Etc/GMT-7
Indian/Christmas Antarctica/Casey Asia/Brunei Asia/Chita Asia/Choibalsan Asia/Chongqing
Asia/Chungking Asia/Harbin Asia/Hong_Kong Asia/Irkutsk Asia/Kuala_Lumpur Asia/Kuching
Asia/Macao Asia/Macau Asia/Makassar Asia/Manila Asia/Shanghai Asia/Singapore Asia/Taipei
Asia/Ujung_Pandang Asia/Ulaanbaatar Asia/Ulan_Bator Australia/Perth Australia/West
Etc/GMT-8 Hongkong PRC ROC Singapore Australia/Eucla Asia/Dili Asia/Jayapura
Asia/Khandyga Asia/Pyongyang Asia/Seoul Asia/Tokyo Asia/Yakutsk Etc/GMT-9 Japan
Pacific/Palau ROK Australia/Adelaide Australia/Broken_Hill Australia/Darwin
Australia/North Australia/South Australia/Yancowinna Antarctica/DumontDUrville
Asia/Magadan Asia/Sakhalin Asia/Ust-Nera Asia/Vladivostok Australia/ACT
Australia/Brisbane Australia/Canberra Australia/Currie Australia/Hobart
Australia/Lindeman Australia/Melbourne Australia/NSW Australia/Queensland
Australia/Sydney Australia/Tasmania Australia/Victoria Etc/GMT-10 Pacific/Chuuk
Pacific/Guam Pacific/Port_Moresby Pacific/Saipan Pacific/Truk Pacific/Yap Australia/LHI
Australia/Lord_Howe Antarctica/Macquarie Asia/Srednekolymsk Etc/GMT-11
Pacific/Bougainville Pacific/Efate Pacific/Guadalcanal Pacific/Kosrae Pacific/Noumea
Pacific/Pohnpei Pacific/Ponape Pacific/Norfolk Antarctica/McMurdo Antarctica/South_Pole
Asia/Anadyr Asia/Kamchatka Etc/GMT-12 Kwajalein NZ Pacific/Auckland Pacific/Fiji
Pacific/Funafuti Pacific/Kwajalein Pacific/Majuro Pacific/Nauru Pacific/Tarawa
Pacific/Wake Pacific/Wallis NZ-CHAT Pacific/Chatham Etc/GMT-13 Pacific/Apia
Pacific/Enderbury Pacific/Fakaofo Pacific/Tongatapu Etc/GMT-14 Pacific/Kiritimati
)";

// Asks only whether a zone is found, not which one, so a retired name may resolve to a differently
// named zone. US/Pacific-New, for example, passes here with whatever zone it gets, and the next
// test fixes that zone as America/Los_Angeles. Whether the list still matches the plug-in's table
// cannot be noticed here; a name added there has to be added to kTableNames by hand, together with
// the count below.
TEST(ZoneNamesTest, EveryNameOfThePluginsTableHasAZone) {
  // Extraction with >> splits at blanks and line breaks alike, so the list can be wrapped freely,
  // and the line breaks at its start and end yield no empty name.
  std::istringstream names(kTableNames);
  int count = 0;
  // The count goes up after the body, once for each name read, whether or not it resolved. The
  // loop ends when extraction fails at the end of the text.
  for (std::string name; names >> name; ++count) {
    // Every name gets the same offset, even where it is plainly not the zone's own: Etc/GMT+12 is
    // asked for as "(GMT +00:00) Etc/GMT+12". Resolving must therefore go by the name after the
    // bracket and may not reject a label whose offset disagrees. The expectation is not fatal, so
    // one run reports all names that fail, each printed by itself.
    EXPECT_TRUE(ResolveZoneName("(GMT +00:00) " + name).has_value()) << name;
  }
  // Without this the loop would pass on an empty or cut list, since it would then check little or
  // nothing. Repeated names count each time they occur, so the number is that of the words in the
  // list and must change with every name added or removed.
  EXPECT_EQ(count, 582);
}

// Fixes the exact answer, where the list test accepts any zone. A current name comes back
// unchanged and without its offset, a retired one comes back as the zone that replaces it, and a
// label without a usable name gives no value. There is no fallback to a default zone: a caller
// must be able to tell a misspelt name from a real one, as the policy checks do when they refuse
// it.
TEST(ZoneNamesTest, RetiredNamesAreTheirZonesTodayAndAnythingElseIsNone) {
  struct Case {
    std::string label;
    // The name without offset or blanks; no value means that the label names no zone.
    std::optional<std::string> zone;
  };
  // The bracketed offset is optional, as the bare Europe/London shows, but it cannot stand in for
  // a name: "(GMT +05:30)" alone gives none. A name needs no slash, as UTC shows, yet GMT+05:30 is
  // refused although the list above contains the similar GMT+0. Europe/Londn and europe/london
  // differ from a real zone by one letter and by case, so matching is exact and makes no guesses.
  // The last label holds a relative path, which must be refused as a name rather than followed to
  // a file.
  const Case cases[] = {
      {"(GMT +01:00) Europe/London", "Europe/London"},
      {"Europe/London", "Europe/London"},
      {"(GMT +05:30) Asia/Kolkata ", "Asia/Kolkata"},  // the table's trailing blanks
      {"(GMT -07:00) US/Pacific-New", "America/Los_Angeles"},
      {"(GMT -06:00) Canada/East-Saskatchewan", "America/Regina"},
      {"UTC", "UTC"},
      {"(GMT +00:00) Europe/Londn", std::nullopt},
      {"(GMT +00:00) europe/london", std::nullopt},
      {"(GMT +05:30)", std::nullopt},
      {"GMT+05:30", std::nullopt},
      {"(GMT +00:00) ../../etc/passwd", std::nullopt},
  };
  for (const Case& c : cases) {
    // The label is printed with a failure, because the compared values alone do not tell which
    // case failed when several expect no value.
    SCOPED_TRACE(c.label);
    // Compares two optionals, so an unexpected zone fails a case that expects none, and a missing
    // zone fails a case that expects one.
    EXPECT_EQ(ResolveZoneName(c.label), c.zone);
  }
}

}  // namespace
}  // namespace sandbox
