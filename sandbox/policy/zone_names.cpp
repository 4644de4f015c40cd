/*
 * Turns the text of a time-zone label into a zone name that this machine's tzdata can load.
 * ResolveZoneName first turns away a label that holds only an offset, then takes the name that
 * ZoneNameOfLabel finds and probes tzdata for it through inTzdata. Only when that probe fails does
 * it search kCurrentZones, and the replacement found there has to pass the same probe. Nothing is
 * cached or changed between calls, so the answer rests on the label, the table and the tzdata
 * installed.
 */
#include "sandbox/policy/zone_names.h"

#include <date/tz.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

#include "sandbox/policy/scaling_policy.h"

namespace sandbox {
namespace {

// The names of the plug-in's table of time-zone labels that the tz database
// keeps only as links to another zone (its "backward" file, which some
// systems leave out), or has retired altogether (US/Pacific-New,
// Canada/East-Saskatchewan), each with the zone it stands for today.
// Sorted by name.
constexpr std::pair<std::string_view, std::string_view> kCurrentZones[] = {
    {"Africa/Asmera", "Africa/Nairobi"},
    {"Africa/Timbuktu", "Africa/Abidjan"},
    {"America/Argentina/ComodRivadavia", "America/Argentina/Catamarca"},
    {"America/Atka", "America/Adak"},
    {"America/Buenos_Aires", "America/Argentina/Buenos_Aires"},
    {"America/Catamarca", "America/Argentina/Catamarca"},
    {"America/Coral_Harbour", "America/Panama"},
    {"America/Cordoba", "America/Argentina/Cordoba"},
    {"America/Ensenada", "America/Tijuana"},
    {"America/Fort_Wayne", "America/Indiana/Indianapolis"},
    {"America/Godthab", "America/Nuuk"},
    {"America/Indianapolis", "America/Indiana/Indianapolis"},
    {"America/Jujuy", "America/Argentina/Jujuy"},
    {"America/Knox_IN", "America/Indiana/Knox"},
    {"America/Kralendijk", "America/Puerto_Rico"},
    {"America/Louisville", "America/Kentucky/Louisville"},
    {"America/Lower_Princes", "America/Puerto_Rico"},
    {"America/Marigot", "America/Puerto_Rico"},
    {"America/Mendoza", "America/Argentina/Mendoza"},
    {"America/Montreal", "America/Toronto"},
    {"America/Nipigon", "America/Toronto"},
    {"America/Pangnirtung", "America/Iqaluit"},
    {"America/Porto_Acre", "America/Rio_Branco"},
    {"America/Rainy_River", "America/Winnipeg"},
    {"America/Rosario", "America/Argentina/Cordoba"},
    {"America/Santa_Isabel", "America/Tijuana"},
    {"America/Shiprock", "America/Denver"},
    {"America/St_Barthelemy", "America/Puerto_Rico"},
    {"America/Thunder_Bay", "America/Toronto"},
    {"America/Virgin", "America/Puerto_Rico"},
    {"America/Yellowknife", "America/Edmonton"},
    {"Antarctica/South_Pole", "Pacific/Auckland"},
    {"Arctic/Longyearbyen", "Europe/Berlin"},
    {"Asia/Ashkhabad", "Asia/Ashgabat"},
    {"Asia/Calcutta", "Asia/Kolkata"},
    {"Asia/Choibalsan", "Asia/Ulaanbaatar"},
    {"Asia/Chongqing", "Asia/Shanghai"},
    {"Asia/Chungking", "Asia/Shanghai"},
    {"Asia/Dacca", "Asia/Dhaka"},
    {"Asia/Harbin", "Asia/Shanghai"},
    {"Asia/Istanbul", "Europe/Istanbul"},
    {"Asia/Kashgar", "Asia/Urumqi"},
    {"Asia/Katmandu", "Asia/Kathmandu"},
    {"Asia/Macao", "Asia/Macau"},
    {"Asia/Rangoon", "Asia/Yangon"},
    {"Asia/Saigon", "Asia/Ho_Chi_Minh"},
    {"Asia/Tel_Aviv", "Asia/Jerusalem"},
    {"Asia/Thimbu", "Asia/Thimphu"},
    {"Asia/Ujung_Pandang", "Asia/Makassar"},
    {"Asia/Ulan_Bator", "Asia/Ulaanbaatar"},
    {"Atlantic/Faeroe", "Atlantic/Faroe"},
    {"Atlantic/Jan_Mayen", "Europe/Berlin"},
    {"Australia/ACT", "Australia/Sydney"},
    {"Australia/Canberra", "Australia/Sydney"},
    {"Australia/Currie", "Australia/Hobart"},
    {"Australia/LHI", "Australia/Lord_Howe"},
    {"Australia/NSW", "Australia/Sydney"},
    {"Australia/North", "Australia/Darwin"},
    {"Australia/Queensland", "Australia/Brisbane"},
    {"Australia/South", "Australia/Adelaide"},
    {"Australia/Tasmania", "Australia/Hobart"},
    {"Australia/Victoria", "Australia/Melbourne"},
    {"Australia/West", "Australia/Perth"},
    {"Australia/Yancowinna", "Australia/Broken_Hill"},
    {"Brazil/Acre", "America/Rio_Branco"},
    {"Brazil/DeNoronha", "America/Noronha"},
    {"Brazil/East", "America/Sao_Paulo"},
    {"Brazil/West", "America/Manaus"},
    {"Canada/Atlantic", "America/Halifax"},
    {"Canada/Central", "America/Winnipeg"},
    {"Canada/East-Saskatchewan", "America/Regina"},
    {"Canada/Eastern", "America/Toronto"},
    {"Canada/Mountain", "America/Edmonton"},
    {"Canada/Newfoundland", "America/St_Johns"},
    {"Canada/Pacific", "America/Vancouver"},
    {"Canada/Saskatchewan", "America/Regina"},
    {"Canada/Yukon", "America/Whitehorse"},
    {"Chile/Continental", "America/Santiago"},
    {"Chile/EasterIsland", "Pacific/Easter"},
    {"Cuba", "America/Havana"},
    {"Egypt", "Africa/Cairo"},
    {"Eire", "Europe/Dublin"},
    {"Etc/GMT+0", "Etc/GMT"},
    {"Etc/GMT-0", "Etc/GMT"},
    {"Etc/GMT0", "Etc/GMT"},
    {"Etc/Greenwich", "Etc/GMT"},
    {"Etc/UCT", "Etc/UTC"},
    {"Etc/Universal", "Etc/UTC"},
    {"Etc/Zulu", "Etc/UTC"},
    {"Europe/Belfast", "Europe/London"},
    {"Europe/Bratislava", "Europe/Prague"},
    {"Europe/Busingen", "Europe/Zurich"},
    {"Europe/Kiev", "Europe/Kyiv"},
    {"Europe/Mariehamn", "Europe/Helsinki"},
    {"Europe/Nicosia", "Asia/Nicosia"},
    {"Europe/Podgorica", "Europe/Belgrade"},
    {"Europe/San_Marino", "Europe/Rome"},
    {"Europe/Tiraspol", "Europe/Chisinau"},
    {"Europe/Uzhgorod", "Europe/Kyiv"},
    {"Europe/Vatican", "Europe/Rome"},
    {"Europe/Zaporozhye", "Europe/Kyiv"},
    {"GB", "Europe/London"},
    {"GB-Eire", "Europe/London"},
    {"GMT", "Etc/GMT"},
    {"GMT+0", "Etc/GMT"},
    {"GMT-0", "Etc/GMT"},
    {"GMT0", "Etc/GMT"},
    {"Greenwich", "Etc/GMT"},
    {"Hongkong", "Asia/Hong_Kong"},
    {"Iceland", "Africa/Abidjan"},
    {"Iran", "Asia/Tehran"},
    {"Israel", "Asia/Jerusalem"},
    {"Jamaica", "America/Jamaica"},
    {"Japan", "Asia/Tokyo"},
    {"Kwajalein", "Pacific/Kwajalein"},
    {"Libya", "Africa/Tripoli"},
    {"Mexico/BajaNorte", "America/Tijuana"},
    {"Mexico/BajaSur", "America/Mazatlan"},
    {"Mexico/General", "America/Mexico_City"},
    {"NZ", "Pacific/Auckland"},
    {"NZ-CHAT", "Pacific/Chatham"},
    {"Navajo", "America/Denver"},
    {"PRC", "Asia/Shanghai"},
    {"Pacific/Enderbury", "Pacific/Kanton"},
    {"Pacific/Johnston", "Pacific/Honolulu"},
    {"Pacific/Ponape", "Pacific/Guadalcanal"},
    {"Pacific/Samoa", "Pacific/Pago_Pago"},
    {"Pacific/Truk", "Pacific/Port_Moresby"},
    {"Pacific/Yap", "Pacific/Port_Moresby"},
    {"Poland", "Europe/Warsaw"},
    {"Portugal", "Europe/Lisbon"},
    {"ROC", "Asia/Taipei"},
    {"ROK", "Asia/Seoul"},
    {"Singapore", "Asia/Singapore"},
    {"Turkey", "Europe/Istanbul"},
    {"UCT", "Etc/UTC"},
    {"US/Alaska", "America/Anchorage"},
    {"US/Aleutian", "America/Adak"},
    {"US/Arizona", "America/Phoenix"},
    {"US/Central", "America/Chicago"},
    {"US/East-Indiana", "America/Indiana/Indianapolis"},
    {"US/Eastern", "America/New_York"},
    {"US/Hawaii", "Pacific/Honolulu"},
    {"US/Indiana-Starke", "America/Indiana/Knox"},
    {"US/Michigan", "America/Detroit"},
    {"US/Mountain", "America/Denver"},
    {"US/Pacific", "America/Los_Angeles"},
    {"US/Pacific-New", "America/Los_Angeles"},
    {"US/Samoa", "Pacific/Pago_Pago"},
    {"UTC", "Etc/UTC"},
    {"Universal", "Etc/UTC"},
    {"W-SU", "Europe/Moscow"},
    {"Zulu", "Etc/UTC"},
};

// Asks the date library to find the zone and turns its way of failing, an exception, into false.
// ResolveZoneName calls this up to twice for one label, for the name itself and for its
// replacement, so a miss has to be an ordinary result here and must not escape as an exception.
bool inTzdata(const std::string& name) {
  try {
    // locate_zone reports an unknown name by throwing, so the catch below does the real work of
    // telling a miss. The first call also loads the tz database, which can throw too.
    return date::locate_zone(name) != nullptr;
  } catch (const std::exception&) {
    return false;  // not in tzdata, or no tzdata at all
  }
}

}  // namespace

// Works from the strictest reading to the loosest: bare offset, name as written, replacement from
// the table. A name that tzdata has is returned unchanged even if the table lists it: "US/Pacific"
// stays "US/Pacific" where the system ships that link, and becomes "America/Los_Angeles" only
// where it does not. Callers that compare results have to expect both spellings.
std::optional<std::string> ResolveZoneName(const std::string& label) {
  // "(GMT +05:30)" alone names an offset, not a zone.
  const std::size_t close = label.find(')');
  // Both searches must succeed before close + 1 is used, since npos + 1 would wrap round to 0. In
  // "(GMT +05:30)" the bracket closes at index 11 and nothing but the end follows, so the label is
  // refused. In "(GMT +05:30) Asia/Kolkata" the search from index 12 meets the "A" and the label
  // goes on to the name lookup. Only spaces count as blank here; a tab after the bracket would
  // not.
  if (label.find("(GMT") != std::string::npos && close != std::string::npos &&
      label.find_first_not_of(' ', close + 1) == std::string::npos) {
    return std::nullopt;
  }
  const std::string name = ZoneNameOfLabel(label);
  // The machine's own data goes before the table, so a name it still knows is never rewritten.
  if (inTzdata(name)) return name;
  const auto* end = std::end(kCurrentZones);
  // A binary search, which is right only while the table stays in the byte order that string_view
  // compares by. Capitals sort before small letters, so "NZ-CHAT" stands before "Navajo", and "-"
  // sorts before letters, so "US/East-Indiana" stands before "US/Eastern". An entry added out of
  // order can make itself or its neighbours impossible to find.
  const auto* found = std::lower_bound(
      std::begin(kCurrentZones), end, name,
      [](const auto& entry, const std::string& wanted) { return entry.first < wanted; });
  // lower_bound gives the first entry not less than the name, which need not be equal to it:
  // "US/Nowhere" lands on "US/Pacific". A name beyond "Zulu" gives end, which must not be
  // dereferenced, so that test comes first. The replacement is probed as well, because an old or
  // absent tzdata may lack it. It is not looked up in the table again, so the right-hand names
  // must be final ones and not keys of other entries.
  if (found != end && found->first == name && inTzdata(std::string(found->second))) {
    return std::string(found->second);
  }
  // Reached for a name in neither place and for a table entry whose replacement this machine
  // cannot load; the caller cannot tell the two apart.
  return std::nullopt;
}

}  // namespace sandbox
