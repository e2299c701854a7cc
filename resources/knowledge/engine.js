// Tessary compatibility engine: the knowledge package's rules and catalog.
//
// A plain script for JavaScriptCore. It evaluates to one object (the engine) whose methods the
// host calls with JSON-parsed records and whose results the host reads back through JSON. It has
// no network, no clock and no randomness: the same inputs always give the same outputs. Dates
// shown in a generated document come from the caller's environment.
//
// Facts (March 2026): Apple's compatibility lists for each macOS release, the model identifiers
// Apple publishes, and OpenCore Legacy Patcher's public model list and release notes. Keep the
// manifest's digest in step after any change (scripts/update-knowledge-manifest).
(function () {
  "use strict";

  var KNOWLEDGE_VERSION = "2026.03.1";
  var REVIEWED_AT = "2026-03";
  var GIB = 1073741824;
  // Tessary's own planning figure for free space before an upgrade (decimal gigabytes, as
  // Finder shows them): room for a full installer, the upgrade itself and a margin.
  var STORAGE_REFERENCE_BYTES = 40000000000;

  // ---------------------------------------------------------------------------------------
  // Catalog: macOS releases

  var RELEASES = [
    { major: 10.13, name: "High Sierra", released: 2017 },
    { major: 10.14, name: "Mojave", released: 2018 },
    { major: 10.15, name: "Catalina", released: 2019 },
    { major: 11, name: "Big Sur", released: 2020 },
    { major: 12, name: "Monterey", released: 2021 },
    { major: 13, name: "Ventura", released: 2022 },
    { major: 14, name: "Sonoma", released: 2023 },
    { major: 15, name: "Sequoia", released: 2024 },
    { major: 26, name: "Tahoe", released: 2025 }
  ];

  // Releases before the catalog, named only where a model's support ends there.
  var EARLIER_RELEASES = {
    "10.6": { name: "Snow Leopard", prefix: "Mac OS X" },
    "10.7": { name: "Lion", prefix: "Mac OS X" },
    "10.11": { name: "El Capitan", prefix: "OS X" },
    "10.12": { name: "Sierra", prefix: "macOS" }
  };

  // Releases in Apple's most recent batch of security updates (Tahoe 26, Sequoia 15, Sonoma 14).
  var SECURITY_BATCH = [26, 15, 14];

  // ---------------------------------------------------------------------------------------
  // Sources

  var SOURCES = {
    "apple-compat-10.13": { label: "Apple: How to download and install macOS", url: "https://support.apple.com/en-us/102662", kind: "apple-support" },
    "apple-compat-10.14": { label: "Apple: How to download and install macOS", url: "https://support.apple.com/en-us/102662", kind: "apple-support" },
    "apple-compat-10.15": { label: "Apple: macOS Catalina is compatible with these computers", url: "https://support.apple.com/en-us/HT210222", kind: "apple-compatibility" },
    "apple-compat-11": { label: "Apple: macOS Big Sur is compatible with these computers", url: "https://support.apple.com/en-us/HT211238", kind: "apple-compatibility" },
    "apple-compat-12": { label: "Apple: macOS Monterey is compatible with these computers", url: "https://support.apple.com/en-us/103260", kind: "apple-compatibility" },
    "apple-compat-13": { label: "Apple: macOS Ventura is compatible with these computers", url: "https://support.apple.com/en-us/102861", kind: "apple-compatibility" },
    "apple-compat-14": { label: "Apple: macOS Sonoma is compatible with these computers", url: "https://support.apple.com/en-us/105113", kind: "apple-compatibility" },
    "apple-compat-15": { label: "Apple: macOS Sequoia is compatible with these computers", url: "https://support.apple.com/en-us/120282", kind: "apple-compatibility" },
    "apple-compat-26": { label: "Apple: macOS Tahoe is compatible with these computers", url: "https://support.apple.com/en-us/122867", kind: "apple-compatibility" },
    "apple-versions": { label: "Apple: Find out which macOS your Mac is using", url: "https://support.apple.com/en-us/109033", kind: "apple-support" },
    "apple-security": { label: "Apple security releases", url: "https://support.apple.com/en-us/100100", kind: "apple-security" },
    "apple-install": { label: "Apple: How to download and install macOS", url: "https://support.apple.com/en-us/102662", kind: "apple-support" },
    "apple-bootable": { label: "Apple: Create a bootable installer for macOS", url: "https://support.apple.com/en-us/101578", kind: "apple-support" },
    "apple-recovery": { label: "Apple: How to start up from macOS Recovery", url: "https://support.apple.com/en-us/102518", kind: "apple-support" },
    "apple-reinstall": { label: "Apple: How to reinstall macOS", url: "https://support.apple.com/en-us/102655", kind: "apple-support" },
    "apple-time-machine": { label: "Apple: Back up your Mac with Time Machine", url: "https://support.apple.com/en-us/104984", kind: "apple-support" },
    "oclp-models": { label: "OpenCore Legacy Patcher: Supported models", url: "https://dortania.github.io/OpenCore-Legacy-Patcher/MODELS.html", kind: "patcher-documentation" },
    "oclp-releases": { label: "OpenCore Legacy Patcher releases", url: "https://github.com/dortania/OpenCore-Legacy-Patcher/releases", kind: "patcher-releases" },
    "oclp-installer": { label: "OpenCore Legacy Patcher: Creating the USB installer", url: "https://dortania.github.io/OpenCore-Legacy-Patcher/INSTALLER.html", kind: "patcher-documentation" },
    "oclp-build": { label: "OpenCore Legacy Patcher: Building and installing OpenCore", url: "https://dortania.github.io/OpenCore-Legacy-Patcher/BUILD.html", kind: "patcher-documentation" },
    "oclp-boot": { label: "OpenCore Legacy Patcher: Booting OpenCore and macOS", url: "https://dortania.github.io/OpenCore-Legacy-Patcher/BOOT.html", kind: "patcher-documentation" },
    "oclp-post-install": { label: "OpenCore Legacy Patcher: Post-install", url: "https://dortania.github.io/OpenCore-Legacy-Patcher/POST-INSTALL.html", kind: "patcher-documentation" },
    "oclp-troubleshooting": { label: "OpenCore Legacy Patcher: Troubleshooting", url: "https://dortania.github.io/OpenCore-Legacy-Patcher/TROUBLESHOOTING.html", kind: "patcher-documentation" }
  };

  // ---------------------------------------------------------------------------------------
  // Catalog: Mac models
  //
  // id, name, family, years, architecture, last macOS Apple supports ("latest": the newest
  // release), first macOS in the catalog's range the model shipped with (null: before 10.13),
  // listed by OpenCore Legacy Patcher, security chip, processor generation, original graphics.

  var MODEL_ROWS = [
    ["MacBook1,1", "MacBook (13-inch)", "MacBook", "2006", "x86_64", "10.6", null, false, "", "yonah", ["GMA_950"]],
    ["MacBook2,1", "MacBook (13-inch Late 2006)", "MacBook", "2006–2007", "x86_64", "10.7", null, false, "", "conroe", ["GMA_950"]],
    ["MacBook3,1", "MacBook (13-inch Late 2007)", "MacBook", "2007", "x86_64", "10.7", null, false, "", "conroe", ["GMA_X3100"]],
    ["MacBook4,1", "MacBook (13-inch, Early 2008)", "MacBook", "2008", "x86_64", "10.7", null, false, "", "penryn", ["GMA_X3100"]],
    ["MacBook5,1", "MacBook (13-inch, Aluminum, Late 2008)", "MacBook", "2008", "x86_64", "10.11", null, true, "", "penryn", ["Tesla"]],
    ["MacBook5,2", "MacBook (13-inch, Mid 2009)", "MacBook", "2009", "x86_64", "10.11", null, true, "", "penryn", ["Tesla"]],
    ["MacBook6,1", "MacBook (13-inch, Late 2009)", "MacBook", "2009", "x86_64", "10.13", null, true, "", "penryn", ["Tesla"]],
    ["MacBook7,1", "MacBook (13-inch, Mid 2010)", "MacBook", "2010", "x86_64", "10.13", null, true, "", "penryn", ["Tesla"]],
    ["MacBook8,1", "MacBook (Retina, 12-inch, Early 2015)", "MacBook", "2015", "x86_64", "11", null, true, "", "broadwell", ["Broadwell"]],
    ["MacBook9,1", "MacBook (Retina, 12-inch, Early 2016)", "MacBook", "2016", "x86_64", "12", null, true, "", "skylake", ["Skylake"]],
    ["MacBook10,1", "MacBook (Retina, 12-inch, 2017)", "MacBook", "2017", "x86_64", "13", null, true, "", "kaby_lake", ["Kaby_Lake"]],
    ["MacBookAir1,1", "MacBook Air (Original)", "MacBook Air", "2008", "x86_64", "10.7", null, false, "", "conroe", ["GMA_X3100"]],
    ["MacBookAir2,1", "MacBook Air (Mid 2009)", "MacBook Air", "2008–2009", "x86_64", "10.11", null, true, "", "penryn", ["Tesla"]],
    ["MacBookAir3,1", "MacBook Air (11-inch, Late 2010)", "MacBook Air", "2010", "x86_64", "10.13", null, true, "", "penryn", ["Tesla"]],
    ["MacBookAir3,2", "MacBook Air (13-inch, Late 2010)", "MacBook Air", "2010", "x86_64", "10.13", null, true, "", "penryn", ["Tesla"]],
    ["MacBookAir4,1", "MacBook Air (11-inch, Mid 2011)", "MacBook Air", "2011", "x86_64", "10.13", null, true, "", "sandy_bridge", ["Sandy_Bridge"]],
    ["MacBookAir4,2", "MacBook Air (13-inch, Mid 2011)", "MacBook Air", "2011", "x86_64", "10.13", null, true, "", "sandy_bridge", ["Sandy_Bridge"]],
    ["MacBookAir5,1", "MacBook Air (11-inch, Mid 2012)", "MacBook Air", "2012", "x86_64", "10.15", null, true, "", "ivy_bridge", ["Ivy_Bridge"]],
    ["MacBookAir5,2", "MacBook Air (13-inch, Mid 2012)", "MacBook Air", "2012", "x86_64", "10.15", null, true, "", "ivy_bridge", ["Ivy_Bridge"]],
    ["MacBookAir6,1", "MacBook Air (11-inch, Mid 2013)", "MacBook Air", "2013–2014", "x86_64", "11", null, true, "", "haswell", ["Haswell"]],
    ["MacBookAir6,2", "MacBook Air (13-inch, Mid 2013)", "MacBook Air", "2013–2014", "x86_64", "11", null, true, "", "haswell", ["Haswell"]],
    ["MacBookAir7,1", "MacBook Air (11-inch, Early 2015)", "MacBook Air", "2015", "x86_64", "12", null, true, "", "broadwell", ["Broadwell"]],
    ["MacBookAir7,2", "MacBook Air (13-inch, Early 2015)", "MacBook Air", "2015–2017", "x86_64", "12", null, true, "", "broadwell", ["Broadwell"]],
    ["MacBookAir8,1", "MacBook Air (Retina, 13-inch, 2018)", "MacBook Air", "2018", "x86_64", "14", 10.14, false, "T2", "coffee_lake", ["Coffee_Lake"]],
    ["MacBookAir8,2", "MacBook Air (Retina, 13-inch, 2019)", "MacBook Air", "2019", "x86_64", "14", 10.14, false, "T2", "coffee_lake", ["Coffee_Lake"]],
    ["MacBookAir9,1", "MacBook Air (Retina, 13-inch, 2020)", "MacBook Air", "2020", "x86_64", "15", 10.15, false, "T2", "ice_lake", ["Ice_Lake"]],
    ["MacBookPro1,1", "MacBook Pro (original)", "MacBook Pro", "2006", "x86_64", "10.6", null, false, "", "yonah", ["R500"]],
    ["MacBookPro1,2", "MacBook Pro (17-inch)", "MacBook Pro", "2006", "x86_64", "10.6", null, false, "", "yonah", ["R500"]],
    ["MacBookPro2,1", "MacBook Pro (15-inch Core 2 Duo)", "MacBook Pro", "2006", "x86_64", "10.7", null, false, "", "conroe", ["R500"]],
    ["MacBookPro2,2", "MacBook Pro (15-inch Core 2 Duo)", "MacBook Pro", "2006", "x86_64", "10.7", null, false, "", "conroe", ["R500"]],
    ["MacBookPro3,1", "MacBook Pro (15-inch, 2.4/2.2GHz)", "MacBook Pro", "2007", "x86_64", "10.11", null, false, "", "conroe", ["Tesla"]],
    ["MacBookPro4,1", "MacBook Pro (17-inch, Early 2008)", "MacBook Pro", "2008", "x86_64", "10.11", null, true, "", "penryn", ["Tesla"]],
    ["MacBookPro5,1", "MacBook Pro (15-inch, Late 2008)", "MacBook Pro", "2008", "x86_64", "10.11", null, true, "", "penryn", ["Tesla"]],
    ["MacBookPro5,2", "MacBook Pro (17-inch, Early 2009)", "MacBook Pro", "2009", "x86_64", "10.11", null, true, "", "penryn", ["Tesla"]],
    ["MacBookPro5,3", "MacBook Pro (15-inch, 2.53GHz, Mid 2009)", "MacBook Pro", "2009", "x86_64", "10.11", null, true, "", "penryn", ["Tesla"]],
    ["MacBookPro5,4", "MacBook Pro (15-inch, 2.53GHz, Mid 2009)", "MacBook Pro", "2009", "x86_64", "10.11", null, true, "", "penryn", ["Tesla"]],
    ["MacBookPro5,5", "MacBook Pro (13-inch, Mid 2009)", "MacBook Pro", "2009", "x86_64", "10.11", null, true, "", "penryn", ["Tesla"]],
    ["MacBookPro6,1", "MacBook Pro (17-inch, Mid 2010)", "MacBook Pro", "2010", "x86_64", "10.13", null, true, "", "nehalem", ["Iron_Lake","Tesla"]],
    ["MacBookPro6,2", "MacBook Pro (15-inch, Mid 2010)", "MacBook Pro", "2010", "x86_64", "10.13", null, true, "", "nehalem", ["Iron_Lake","Tesla"]],
    ["MacBookPro7,1", "MacBook Pro (13-inch, Mid 2010)", "MacBook Pro", "2010", "x86_64", "10.13", null, true, "", "penryn", ["Tesla"]],
    ["MacBookPro8,1", "MacBook Pro (13-inch, Early 2011)", "MacBook Pro", "2011", "x86_64", "10.13", null, true, "", "sandy_bridge", ["Sandy_Bridge","TeraScale_2"]],
    ["MacBookPro8,2", "MacBook Pro (15-inch, Early 2011)", "MacBook Pro", "2011", "x86_64", "10.13", null, true, "", "sandy_bridge", ["Sandy_Bridge","TeraScale_2"]],
    ["MacBookPro8,3", "MacBook Pro (17-inch, Early 2011)", "MacBook Pro", "2011", "x86_64", "10.13", null, true, "", "sandy_bridge", ["Sandy_Bridge","TeraScale_2"]],
    ["MacBookPro9,1", "MacBook Pro (15-inch, Mid 2012)", "MacBook Pro", "2012", "x86_64", "10.15", null, true, "", "ivy_bridge", ["Ivy_Bridge","Kepler"]],
    ["MacBookPro9,2", "MacBook Pro (13-inch, Mid 2012)", "MacBook Pro", "2012", "x86_64", "10.15", null, true, "", "ivy_bridge", ["Ivy_Bridge"]],
    ["MacBookPro10,1", "MacBook Pro (Retina, Mid 2012)", "MacBook Pro", "2012–2013", "x86_64", "10.15", null, true, "", "ivy_bridge", ["Ivy_Bridge","Kepler"]],
    ["MacBookPro10,2", "MacBook Pro (Retina, 13-inch, Late 2012)", "MacBook Pro", "2012–2013", "x86_64", "10.15", null, true, "", "ivy_bridge", ["Ivy_Bridge"]],
    ["MacBookPro11,1", "MacBook Pro (Retina, 13-inch, Late 2013)", "MacBook Pro", "2013–2014", "x86_64", "11", null, true, "", "haswell", ["Haswell"]],
    ["MacBookPro11,2", "MacBook Pro (Retina, 15-inch, Mid 2014)", "MacBook Pro", "2013–2014", "x86_64", "11", null, true, "", "haswell", ["Haswell"]],
    ["MacBookPro11,3", "MacBook Pro (Retina, 15-inch, Late 2013)", "MacBook Pro", "2013–2014", "x86_64", "11", null, true, "", "haswell", ["Haswell","Kepler"]],
    ["MacBookPro11,4", "MacBook Pro (Retina, 15-inch, Mid 2015)", "MacBook Pro", "2015", "x86_64", "12", null, true, "", "haswell", ["Haswell"]],
    ["MacBookPro11,5", "MacBook Pro (Retina, 15-inch, Mid 2015)", "MacBook Pro", "2015", "x86_64", "12", null, true, "", "haswell", ["Haswell","Legacy_GCN_7000"]],
    ["MacBookPro12,1", "MacBook Pro (Retina, 13-inch, Early 2015)", "MacBook Pro", "2015", "x86_64", "12", null, true, "", "broadwell", ["Broadwell"]],
    ["MacBookPro13,1", "MacBook Pro (13-inch, 2016, Two Thunderbolt 3 ports)", "MacBook Pro", "2016", "x86_64", "12", null, true, "", "skylake", ["Skylake"]],
    ["MacBookPro13,2", "MacBook Pro (13-inch, 2016, Four Thunderbolt 3 Ports)", "MacBook Pro", "2016", "x86_64", "12", null, true, "", "skylake", ["Skylake"]],
    ["MacBookPro13,3", "MacBook Pro (15-inch, 2016)", "MacBook Pro", "2016", "x86_64", "12", null, true, "", "skylake", ["Skylake","Polaris"]],
    ["MacBookPro14,1", "MacBook Pro (13-inch, 2017, Two Thunderbolt 3 ports)", "MacBook Pro", "2017", "x86_64", "13", null, true, "", "kaby_lake", ["Kaby_Lake"]],
    ["MacBookPro14,2", "MacBook Pro (13-inch, 2017, Four Thunderbolt 3 Ports)", "MacBook Pro", "2017", "x86_64", "13", null, true, "", "kaby_lake", ["Kaby_Lake"]],
    ["MacBookPro14,3", "MacBook Pro (15-inch, 2017)", "MacBook Pro", "2017", "x86_64", "13", null, true, "", "kaby_lake", ["Kaby_Lake","Polaris"]],
    ["MacBookPro15,1", "MacBook Pro (15-inch, 2018)", "MacBook Pro", "2018", "x86_64", "15", 10.13, false, "T2", "coffee_lake", ["Coffee_Lake","Polaris"]],
    ["MacBookPro15,2", "MacBook Pro (13-inch, 2018, Four Thunderbolt 3 Ports)", "MacBook Pro", "2018", "x86_64", "15", 10.13, false, "T2", "coffee_lake", ["Coffee_Lake"]],
    ["MacBookPro15,3", "MacBook Pro (15-inch, 2019)", "MacBook Pro", "2019", "x86_64", "15", 10.14, false, "T2", "coffee_lake", ["Coffee_Lake","Vega"]],
    ["MacBookPro15,4", "MacBook Pro (13-inch, 2019, Two Thunderbolt 3 ports)", "MacBook Pro", "2019", "x86_64", "15", 10.14, false, "T2", "coffee_lake", ["Coffee_Lake"]],
    ["MacBookPro16,1", "MacBook Pro (16-inch, 2019)", "MacBook Pro", "2019", "x86_64", "26", 10.15, false, "T2", "coffee_lake", ["Coffee_Lake","Navi"]],
    ["MacBookPro16,2", "MacBook Pro (13-inch, 2020, Four Thunderbolt 3 ports)", "MacBook Pro", "2020", "x86_64", "26", 10.15, false, "T2", "ice_lake", ["Ice_Lake"]],
    ["MacBookPro16,3", "MacBook Pro (13-inch, 2020, Two Thunderbolt 3 ports)", "MacBook Pro", "2020", "x86_64", "15", 10.15, false, "T2", "coffee_lake", ["Coffee_Lake"]],
    ["MacBookPro16,4", "MacBook Pro (16-inch, 2019)", "MacBook Pro", "2019", "x86_64", "26", 10.15, false, "T2", "coffee_lake", ["Coffee_Lake","Navi"]],
    ["Macmini1,1", "Mac mini (Early 2006)", "Mac mini", "2006", "x86_64", "10.6", null, false, "", "yonah", ["GMA_950"]],
    ["Macmini2,1", "Mac mini (Mid 2007)", "Mac mini", "2007", "x86_64", "10.7", null, false, "", "conroe", ["GMA_950"]],
    ["Macmini3,1", "Mac mini (Early 2009)", "Mac mini", "2009", "x86_64", "10.11", null, true, "", "penryn", ["Tesla"]],
    ["Macmini4,1", "Mac mini (Mid 2010)", "Mac mini", "2010", "x86_64", "10.13", null, true, "", "penryn", ["Tesla"]],
    ["Macmini5,1", "Mac mini (Mid 2011)", "Mac mini", "2011", "x86_64", "10.13", null, true, "", "sandy_bridge", ["Sandy_Bridge"]],
    ["Macmini5,2", "Mac mini (Mid 2011)", "Mac mini", "2011", "x86_64", "10.13", null, true, "", "sandy_bridge", ["Sandy_Bridge","TeraScale_2"]],
    ["Macmini5,3", "Mac mini Server (Mid 2011)", "Mac mini", "2011", "x86_64", "10.13", null, true, "", "sandy_bridge", ["Sandy_Bridge"]],
    ["Macmini6,1", "Mac mini (Late 2012)", "Mac mini", "2012", "x86_64", "10.15", null, true, "", "ivy_bridge", ["Ivy_Bridge"]],
    ["Macmini6,2", "Mac mini Server (Late 2012)", "Mac mini", "2012", "x86_64", "10.15", null, true, "", "ivy_bridge", ["Ivy_Bridge"]],
    ["Macmini7,1", "Mac mini (Late 2014)", "Mac mini", "2014", "x86_64", "12", null, true, "", "haswell", ["Haswell"]],
    ["Macmini8,1", "Mac mini (2018)", "Mac mini", "2018", "x86_64", "15", 10.14, false, "T2", "coffee_lake", ["Coffee_Lake"]],
    ["iMac4,1", "iMac (20-inch, Early 2006)", "iMac", "2006", "x86_64", "10.6", null, false, "", "yonah", ["R500"]],
    ["iMac4,2", "iMac (17-inch, Mid 2006)", "iMac", "2006", "x86_64", "10.6", null, false, "", "yonah", ["GMA_950"]],
    ["iMac5,1", "iMac (17-inch, Late 2006)", "iMac", "2006", "x86_64", "10.7", null, false, "", "conroe", ["R500"]],
    ["iMac5,2", "iMac (17-inch, Late 2006 CD)", "iMac", "2006", "x86_64", "10.7", null, false, "", "conroe", ["GMA_950"]],
    ["iMac6,1", "iMac (24-inch, Late 2006)", "iMac", "2006", "x86_64", "10.7", null, false, "", "conroe", ["R500","Curie"]],
    ["iMac7,1", "iMac (20-inch, Mid 2007)", "iMac", "2007", "x86_64", "10.11", null, true, "", "penryn", ["TeraScale_1","Tesla"]],
    ["iMac8,1", "iMac (20-inch, Early 2008)", "iMac", "2008", "x86_64", "10.11", null, true, "", "penryn", ["TeraScale_1","Tesla"]],
    ["iMac9,1", "iMac (20-inch, Mid 2009)", "iMac", "2009", "x86_64", "10.11", null, true, "", "penryn", ["Tesla","TeraScale_1"]],
    ["iMac10,1", "iMac (27-inch, Late 2009)", "iMac", "2009", "x86_64", "10.13", null, true, "", "penryn", ["TeraScale_1"]],
    ["iMac11,1", "iMac (27-inch, Late 2009)", "iMac", "2009", "x86_64", "10.13", null, true, "", "nehalem", ["TeraScale_1"]],
    ["iMac11,2", "iMac (21.5-inch, Mid 2010)", "iMac", "2010", "x86_64", "10.13", null, true, "", "nehalem", ["TeraScale_1","TeraScale_2"]],
    ["iMac11,3", "iMac (27-inch, Mid 2010)", "iMac", "2010", "x86_64", "10.13", null, true, "", "nehalem", ["TeraScale_1","TeraScale_2"]],
    ["iMac12,1", "iMac (21.5-inch, Mid 2011)", "iMac", "2011", "x86_64", "10.13", null, true, "", "sandy_bridge", ["Sandy_Bridge","TeraScale_2"]],
    ["iMac12,2", "iMac (27-inch, Mid 2011)", "iMac", "2011", "x86_64", "10.13", null, true, "", "sandy_bridge", ["Sandy_Bridge","TeraScale_2"]],
    ["iMac13,1", "iMac (21.5-inch, Late 2012)", "iMac", "2012", "x86_64", "10.15", null, true, "", "ivy_bridge", ["Ivy_Bridge","Kepler"]],
    ["iMac13,2", "iMac (27-inch, Late 2012)", "iMac", "2012", "x86_64", "10.15", null, true, "", "ivy_bridge", ["Ivy_Bridge","Kepler"]],
    ["iMac13,3", "iMac (21.5-inch, Early 2013)", "iMac", "2013", "x86_64", "10.15", null, true, "", "ivy_bridge", ["Ivy_Bridge"]],
    ["iMac14,1", "iMac (21.5-inch, Late 2013)", "iMac", "2013", "x86_64", "10.15", null, true, "", "haswell", ["Haswell"]],
    ["iMac14,2", "iMac (27-inch, Late 2013)", "iMac", "2013", "x86_64", "10.15", null, true, "", "haswell", ["Haswell","Kepler"]],
    ["iMac14,3", "iMac (21.5-inch, Late 2013)", "iMac", "2013", "x86_64", "10.15", null, true, "", "haswell", ["Haswell","Kepler"]],
    ["iMac14,4", "iMac (21.5-inch, Mid 2014)", "iMac", "2014", "x86_64", "11", null, true, "", "haswell", ["Haswell"]],
    ["iMac15,1", "iMac (Retina 5K, 27-inch, Mid 2015)", "iMac", "2014–2015", "x86_64", "11", null, true, "", "haswell", ["Haswell","Legacy_GCN_7000"]],
    ["iMac16,1", "iMac (21.5-inch, Late 2015)", "iMac", "2015", "x86_64", "12", null, true, "", "broadwell", ["Broadwell"]],
    ["iMac16,2", "iMac (Retina 4K, 21.5-inch, Late 2015)", "iMac", "2015", "x86_64", "12", null, true, "", "broadwell", ["Broadwell"]],
    ["iMac17,1", "iMac (Retina 5K, 27-inch, Late 2015)", "iMac", "2015", "x86_64", "12", null, true, "", "skylake", ["Skylake","Legacy_GCN_8000","Legacy_GCN_9000"]],
    ["iMac18,1", "iMac (21.5-inch, 2017)", "iMac", "2017", "x86_64", "13", null, true, "", "kaby_lake", ["Kaby_Lake"]],
    ["iMac18,2", "iMac (Retina 4K, 21.5-inch, 2017)", "iMac", "2017", "x86_64", "13", null, true, "", "kaby_lake", ["Kaby_Lake","Polaris"]],
    ["iMac18,3", "iMac (Retina 5K, 27-inch, 2017)", "iMac", "2017", "x86_64", "13", null, true, "", "kaby_lake", ["Kaby_Lake","Polaris"]],
    ["iMac19,1", "iMac (Retina 5K, 27-inch, 2019)", "iMac", "2019", "x86_64", "15", 10.14, false, "", "coffee_lake", ["Coffee_Lake","Polaris","Vega"]],
    ["iMac19,2", "iMac (Retina 4K, 21.5-inch, 2019)", "iMac", "2019", "x86_64", "15", 10.14, false, "", "coffee_lake", ["Coffee_Lake","Polaris","Vega"]],
    ["iMac20,1", "iMac (Retina 5K, 27-inch, 2020)", "iMac", "2020", "x86_64", "26", 10.15, false, "T2", "comet_lake", ["Comet_Lake","Navi"]],
    ["iMac20,2", "iMac (Retina 5K, 27-inch, 2020)", "iMac", "2020", "x86_64", "26", 10.15, false, "T2", "comet_lake", ["Comet_Lake","Navi"]],
    ["iMacPro1,1", "iMac Pro (2017)", "iMac Pro", "2017", "x86_64", "15", 10.13, false, "T2", "skylake", ["Vega"]],
    ["MacPro1,1", "Mac Pro", "Mac Pro", "2006", "x86_64", "10.7", null, false, "", "conroe", ["Curie"]],
    ["MacPro2,1", "Mac Pro", "Mac Pro", "2007", "x86_64", "10.7", null, false, "", "conroe", ["Curie"]],
    ["MacPro3,1", "Mac Pro (Early 2008)", "Mac Pro", "2008", "x86_64", "10.11", null, true, "", "penryn", ["TeraScale_1","Polaris"]],
    ["MacPro4,1", "Mac Pro (Early 2009)", "Mac Pro", "2009", "x86_64", "10.11", null, true, "", "nehalem", ["Tesla","Polaris"]],
    ["MacPro5,1", "Mac Pro (Mid 2010)", "Mac Pro", "2010–2012", "x86_64", "10.14", null, true, "", "nehalem", ["TeraScale_2","Polaris"]],
    ["MacPro6,1", "Mac Pro (Late 2013)", "Mac Pro", "2013", "x86_64", "12", null, true, "", "ivy_bridge", ["Legacy_GCN_7000"]],
    ["MacPro7,1", "Mac Pro (2019)", "Mac Pro", "2019", "x86_64", "26", 10.15, false, "T2", "coffee_lake", ["Polaris","Vega","Navi"]],
    ["Xserve1,1", "Xserve (Late 2006)", "Xserve", "2006", "x86_64", "10.7", null, false, "", "conroe", ["R500"]],
    ["Xserve2,1", "Xserve (Early 2008)", "Xserve", "2008", "x86_64", "10.7", null, true, "", "penryn", ["R500"]],
    ["Xserve3,1", "Xserve (Early 2009)", "Xserve", "2009", "x86_64", "10.11", null, true, "", "nehalem", ["Tesla"]],
    ["MacBookAir10,1", "MacBook Air (M1, 2020)", "MacBook Air", "2020", "arm64", "latest", 11, false, "Apple silicon", "apple_silicon", []],
    ["Mac14,2", "MacBook Air (M2, 2022)", "MacBook Air", "2022", "arm64", "latest", 12, false, "Apple silicon", "apple_silicon", []],
    ["Mac14,15", "MacBook Air (15-inch, M2, 2023)", "MacBook Air", "2023", "arm64", "latest", 13, false, "Apple silicon", "apple_silicon", []],
    ["Mac15,12", "MacBook Air (13-inch, M3, 2024)", "MacBook Air", "2024", "arm64", "latest", 14, false, "Apple silicon", "apple_silicon", []],
    ["Mac15,13", "MacBook Air (15-inch, M3, 2024)", "MacBook Air", "2024", "arm64", "latest", 14, false, "Apple silicon", "apple_silicon", []],
    ["Mac16,12", "MacBook Air (13-inch, M4, 2025)", "MacBook Air", "2025", "arm64", "latest", 15, false, "Apple silicon", "apple_silicon", []],
    ["Mac16,13", "MacBook Air (15-inch, M4, 2025)", "MacBook Air", "2025", "arm64", "latest", 15, false, "Apple silicon", "apple_silicon", []],
    ["MacBookPro17,1", "MacBook Pro (13-inch, M1, 2020)", "MacBook Pro", "2020", "arm64", "latest", 11, false, "Apple silicon", "apple_silicon", []],
    ["MacBookPro18,1", "MacBook Pro (16-inch, 2021)", "MacBook Pro", "2021", "arm64", "latest", 12, false, "Apple silicon", "apple_silicon", []],
    ["MacBookPro18,2", "MacBook Pro (16-inch, 2021)", "MacBook Pro", "2021", "arm64", "latest", 12, false, "Apple silicon", "apple_silicon", []],
    ["MacBookPro18,3", "MacBook Pro (14-inch, 2021)", "MacBook Pro", "2021", "arm64", "latest", 12, false, "Apple silicon", "apple_silicon", []],
    ["MacBookPro18,4", "MacBook Pro (14-inch, 2021)", "MacBook Pro", "2021", "arm64", "latest", 12, false, "Apple silicon", "apple_silicon", []],
    ["Mac14,7", "MacBook Pro (13-inch, M2, 2022)", "MacBook Pro", "2022", "arm64", "latest", 12, false, "Apple silicon", "apple_silicon", []],
    ["Mac14,5", "MacBook Pro (14-inch, 2023)", "MacBook Pro", "2023", "arm64", "latest", 13, false, "Apple silicon", "apple_silicon", []],
    ["Mac14,9", "MacBook Pro (14-inch, 2023)", "MacBook Pro", "2023", "arm64", "latest", 13, false, "Apple silicon", "apple_silicon", []],
    ["Mac14,6", "MacBook Pro (16-inch, 2023)", "MacBook Pro", "2023", "arm64", "latest", 13, false, "Apple silicon", "apple_silicon", []],
    ["Mac14,10", "MacBook Pro (16-inch, 2023)", "MacBook Pro", "2023", "arm64", "latest", 13, false, "Apple silicon", "apple_silicon", []],
    ["Mac15,3", "MacBook Pro (14-inch, M3, Nov 2023)", "MacBook Pro", "2023", "arm64", "latest", 14, false, "Apple silicon", "apple_silicon", []],
    ["Mac15,6", "MacBook Pro (14-inch, M3 Pro or M3 Max, Nov 2023)", "MacBook Pro", "2023", "arm64", "latest", 14, false, "Apple silicon", "apple_silicon", []],
    ["Mac15,8", "MacBook Pro (14-inch, M3 Pro or M3 Max, Nov 2023)", "MacBook Pro", "2023", "arm64", "latest", 14, false, "Apple silicon", "apple_silicon", []],
    ["Mac15,10", "MacBook Pro (14-inch, M3 Pro or M3 Max, Nov 2023)", "MacBook Pro", "2023", "arm64", "latest", 14, false, "Apple silicon", "apple_silicon", []],
    ["Mac15,7", "MacBook Pro (16-inch, Nov 2023)", "MacBook Pro", "2023", "arm64", "latest", 14, false, "Apple silicon", "apple_silicon", []],
    ["Mac15,9", "MacBook Pro (16-inch, Nov 2023)", "MacBook Pro", "2023", "arm64", "latest", 14, false, "Apple silicon", "apple_silicon", []],
    ["Mac15,11", "MacBook Pro (16-inch, Nov 2023)", "MacBook Pro", "2023", "arm64", "latest", 14, false, "Apple silicon", "apple_silicon", []],
    ["Mac16,1", "MacBook Pro (14-inch, M4, 2024)", "MacBook Pro", "2024", "arm64", "latest", 15, false, "Apple silicon", "apple_silicon", []],
    ["Mac16,6", "MacBook Pro (14-inch, M4 Pro or M4 Max, 2024)", "MacBook Pro", "2024", "arm64", "latest", 15, false, "Apple silicon", "apple_silicon", []],
    ["Mac16,8", "MacBook Pro (14-inch, M4 Pro or M4 Max, 2024)", "MacBook Pro", "2024", "arm64", "latest", 15, false, "Apple silicon", "apple_silicon", []],
    ["Mac16,5", "MacBook Pro (16-inch, 2024)", "MacBook Pro", "2024", "arm64", "latest", 15, false, "Apple silicon", "apple_silicon", []],
    ["Mac16,7", "MacBook Pro (16-inch, 2024)", "MacBook Pro", "2024", "arm64", "latest", 15, false, "Apple silicon", "apple_silicon", []],
    ["Macmini9,1", "Mac mini (M1, 2020)", "Mac mini", "2020", "arm64", "latest", 11, false, "Apple silicon", "apple_silicon", []],
    ["Mac14,3", "Mac mini (2023)", "Mac mini", "2023", "arm64", "latest", 13, false, "Apple silicon", "apple_silicon", []],
    ["Mac14,12", "Mac mini (2023)", "Mac mini", "2023", "arm64", "latest", 13, false, "Apple silicon", "apple_silicon", []],
    ["Mac16,10", "Mac mini (2024)", "Mac mini", "2024", "arm64", "latest", 15, false, "Apple silicon", "apple_silicon", []],
    ["Mac16,11", "Mac mini (2024)", "Mac mini", "2024", "arm64", "latest", 15, false, "Apple silicon", "apple_silicon", []],
    ["iMac21,1", "iMac (24-inch, M1, 2021)", "iMac", "2021", "arm64", "latest", 11, false, "Apple silicon", "apple_silicon", []],
    ["iMac21,2", "iMac (24-inch, M1, 2021)", "iMac", "2021", "arm64", "latest", 11, false, "Apple silicon", "apple_silicon", []],
    ["Mac15,4", "iMac (24-inch, 2023)", "iMac", "2023", "arm64", "latest", 14, false, "Apple silicon", "apple_silicon", []],
    ["Mac15,5", "iMac (24-inch, 2023)", "iMac", "2023", "arm64", "latest", 14, false, "Apple silicon", "apple_silicon", []],
    ["Mac16,2", "iMac (24-inch, 2024)", "iMac", "2024", "arm64", "latest", 15, false, "Apple silicon", "apple_silicon", []],
    ["Mac16,3", "iMac (24-inch, 2024)", "iMac", "2024", "arm64", "latest", 15, false, "Apple silicon", "apple_silicon", []],
    ["Mac13,1", "Mac Studio (2022)", "Mac Studio", "2022", "arm64", "latest", 12, false, "Apple silicon", "apple_silicon", []],
    ["Mac13,2", "Mac Studio (2022)", "Mac Studio", "2022", "arm64", "latest", 12, false, "Apple silicon", "apple_silicon", []],
    ["Mac14,13", "Mac Studio (2023)", "Mac Studio", "2023", "arm64", "latest", 13, false, "Apple silicon", "apple_silicon", []],
    ["Mac14,14", "Mac Studio (2023)", "Mac Studio", "2023", "arm64", "latest", 13, false, "Apple silicon", "apple_silicon", []],
    ["Mac15,14", "Mac Studio (2025)", "Mac Studio", "2025", "arm64", "latest", 15, false, "Apple silicon", "apple_silicon", []],
    ["Mac16,9", "Mac Studio (2025)", "Mac Studio", "2025", "arm64", "latest", 15, false, "Apple silicon", "apple_silicon", []],
    ["Mac14,8", "Mac Pro (2023)", "Mac Pro", "2023", "arm64", "latest", 13, false, "Apple silicon", "apple_silicon", []]
  ];

  // ---------------------------------------------------------------------------------------
  // Catalog: OpenCore Legacy Patcher

  // Stable releases with the newest macOS each one installs on Macs Apple dropped (release
  // notes; dates are tag dates).
  var PATCHER_RELEASES = [
    { version: "0.5.0", publishedAt: "2022-10-24", newestMacOS: 13 },
    { version: "1.0.0", publishedAt: "2023-10-02", newestMacOS: 14 },
    { version: "1.5.0", publishedAt: "2024-05-31", newestMacOS: 14 },
    { version: "2.0.0", publishedAt: "2024-09-14", newestMacOS: 15 },
    { version: "2.0.2", publishedAt: "2024-09-27", newestMacOS: 15 },
    { version: "2.1.2", publishedAt: "2024-11-06", newestMacOS: 15 },
    { version: "2.2.0", publishedAt: "2024-12-09", newestMacOS: 15 },
    { version: "2.3.2", publishedAt: "2025-04-04", newestMacOS: 15 },
    { version: "2.4.1", publishedAt: "2025-09-01", newestMacOS: 15 }
  ];
  var PATCHER_OLDEST_MAJOR = 11;
  var PATCHER_MEMORY_FLOOR = { fromMajor: 14, bytes: 3 * GIB };

  // What the patcher covers per macOS release on the models it lists. No stable release covers
  // Tahoe: only prerelease (development) builds aim at it.
  var PATCHER_COVERAGE = [
    { major: 11, channel: "stable" },
    { major: 12, channel: "stable" },
    { major: 13, channel: "stable" },
    { major: 14, channel: "stable" },
    { major: 15, channel: "stable" },
    { major: 26, channel: "prerelease" }
  ];

  // Listed models that a release leaves out.
  var PATCHER_EXCLUSIONS = [
    {
      models: ["MacBookAir8,1", "MacBookAir8,2"],
      fromMajor: 15,
      reason: "OpenCore Legacy Patcher does not support macOS Sequoia and later on the 2018 and 2019 MacBook Air with the T2 chip."
    }
  ];

  // Every reviewed release is listed; a release gets a `package` (name, size, sha256, url) only
  // once its package's size and digest have been taken from the project's release listing.
  // None has been, so no download is offered.
  var PACKAGE_RELEASES = PATCHER_RELEASES.map(function (release) {
    return { version: release.version, channel: "stable", publishedAt: release.publishedAt, newestMacOS: release.newestMacOS };
  });

  var PACKAGE_TRUST = {
    signerName: "Mykola Grymalyuk",
    signerTeam: "S74BDJXQMD",
    installsPrivilegedHelper: true,
    allowedHosts: ["github.com", "objects.githubusercontent.com", "release-assets.githubusercontent.com"],
    releasesApi: "https://api.github.com/repos/dortania/OpenCore-Legacy-Patcher/releases",
    releasesPage: "https://github.com/dortania/OpenCore-Legacy-Patcher/releases"
  };

  // Original graphics without Metal: the patcher brings acceleration back with root patches, at
  // a cost.
  var NON_METAL_GRAPHICS = ["GMA_950", "GMA_X3100", "R500", "Curie", "Tesla", "TeraScale_1", "TeraScale_2", "Iron_Lake", "Sandy_Bridge"];

  // ---------------------------------------------------------------------------------------
  // Catalog assembly

  var NEWEST_MAJOR = RELEASES[RELEASES.length - 1].major;

  function modelFromRow(row) {
    return {
      id: row[0], name: row[1], family: row[2], years: row[3], architecture: row[4],
      lastNativeMacOS: row[5], firstMacOS: row[6], patcherSupported: row[7],
      securityChip: row[8], processorGeneration: row[9], graphics: row[10]
    };
  }

  var MODELS = MODEL_ROWS.map(modelFromRow);
  var MODEL_BY_ID = {};
  MODELS.forEach(function (model) { MODEL_BY_ID[model.id] = model; });

  function lookupModel(identifier) {
    return Object.prototype.hasOwnProperty.call(MODEL_BY_ID, identifier) ? MODEL_BY_ID[identifier] : null;
  }

  function releaseByMajor(major) {
    if (typeof major !== "number") return null;
    for (var i = 0; i < RELEASES.length; i++) {
      if (RELEASES[i].major === major) return RELEASES[i];
    }
    return null;
  }

  // Ordering value of a version text: "10.6" gives 10.06 so that it sorts before 10.13; "15"
  // gives 15; "latest" gives the newest release. Catalog majors are their own ordering value.
  function versionRank(text) {
    if (text === "latest") return NEWEST_MAJOR;
    var parts = String(text).split(".");
    if (parts[0] === "10" && parts.length > 1) {
      var minor = parts[1].length === 1 ? "0" + parts[1] : parts[1];
      return Number("10." + minor);
    }
    return Number(parts[0]);
  }

  function ceilingRank(model) { return versionRank(model.lastNativeMacOS); }

  function ceilingMajor(model) {
    return model.lastNativeMacOS === "latest" ? NEWEST_MAJOR : Number(model.lastNativeMacOS);
  }

  function ceilingRelease(model) {
    var major = ceilingMajor(model);
    var release = releaseByMajor(major);
    if (release) return { major: release.major, name: release.name };
    var earlier = EARLIER_RELEASES[model.lastNativeMacOS];
    return { major: major, name: earlier ? earlier.name : String(major) };
  }

  // "macOS Tahoe 26", "OS X El Capitan 10.11".
  function releaseTitle(major, versionText) {
    var release = releaseByMajor(major);
    var shown = versionText || String(major);
    if (release) return "macOS " + release.name + " " + shown;
    var earlier = EARLIER_RELEASES[String(major)];
    if (earlier) return earlier.prefix + " " + earlier.name + " " + shown;
    return "macOS " + shown;
  }

  function ceilingTitle(model) {
    return releaseTitle(ceilingMajor(model), model.lastNativeMacOS === "latest" ? null : model.lastNativeMacOS);
  }

  function appleSupports(model, major) {
    if (model.firstMacOS !== null && major < model.firstMacOS) return false;
    return major <= ceilingRank(model);
  }

  function belowMinimum(model, major) {
    return model.firstMacOS !== null && major < model.firstMacOS;
  }

  function coverageFor(major) {
    for (var i = 0; i < PATCHER_COVERAGE.length; i++) {
      if (PATCHER_COVERAGE[i].major === major) return PATCHER_COVERAGE[i];
    }
    return null;
  }

  function newestStableReleaseCovering(major) {
    for (var i = PATCHER_RELEASES.length - 1; i >= 0; i--) {
      if (PATCHER_RELEASES[i].newestMacOS >= major) return PATCHER_RELEASES[i];
    }
    return null;
  }

  function majorScope(release) {
    return RELEASES.filter(function (r) {
      return r.major >= PATCHER_OLDEST_MAJOR && r.major <= release.newestMacOS;
    }).map(function (r) { return r.major; });
  }

  function catalogModelRecord(model) {
    return {
      id: model.id, name: model.name, family: model.family, architecture: model.architecture,
      years: model.years, lastNativeMacOS: ceilingMajor(model),
      stillSupported: model.lastNativeMacOS === "latest", firstMacOS: model.firstMacOS,
      securityChip: model.securityChip, graphics: model.graphics.slice()
    };
  }

  var CATALOG = {
    knowledgeVersion: KNOWLEDGE_VERSION,
    reviewedAt: REVIEWED_AT,
    models: MODELS.map(catalogModelRecord),
    releases: RELEASES.map(function (r) {
      var coverage = coverageFor(r.major);
      return {
        major: r.major, name: r.name, released: r.released,
        patcherCoverage: coverage ? coverage.channel : "none",
        patcherMemoryFloorBytes: coverage && r.major >= PATCHER_MEMORY_FLOOR.fromMajor ? PATCHER_MEMORY_FLOOR.bytes : null
      };
    }),
    patcherReleases: PATCHER_RELEASES.map(function (r) {
      return { version: r.version, channel: "stable", publishedAt: r.publishedAt, majorScope: majorScope(r), reviewedAt: REVIEWED_AT };
    }),
    oclpCoverage: {
      releases: PACKAGE_RELEASES,
      packageTrust: PACKAGE_TRUST,
      architectures: ["x86_64"],
      supportedModels: MODELS.filter(function (m) { return m.patcherSupported; }).map(function (m) { return m.id; }),
      majors: PATCHER_COVERAGE.map(function (c) { return { major: c.major, channel: c.channel }; }),
      memoryFloor: { fromMajor: PATCHER_MEMORY_FLOOR.fromMajor, bytes: PATCHER_MEMORY_FLOOR.bytes },
      exclusions: PATCHER_EXCLUSIONS
    }
  };

  // ---------------------------------------------------------------------------------------
  // Small helpers

  function textOf(value) { return typeof value === "string" ? value : ""; }
  function isObject(value) { return value !== null && typeof value === "object" && !Array.isArray(value); }
  function numberOf(value) { return typeof value === "number" && isFinite(value) ? value : null; }
  function listOf(value) { return Array.isArray(value) ? value : []; }

  function source(id) {
    var entry = SOURCES[id];
    return { id: id, label: entry.label, url: entry.url, kind: entry.kind };
  }

  function sources(ids) {
    var seen = {};
    var result = [];
    ids.forEach(function (id) {
      if (!seen[id] && SOURCES[id]) { seen[id] = true; result.push(source(id)); }
    });
    return result;
  }

  function compatibilitySourceId(major) { return "apple-compat-" + String(major); }

  function gigabytes(bytes) {
    var value = bytes / 1000000000;
    return (value >= 100 ? Math.round(value) : Math.round(value * 10) / 10) + " GB";
  }

  function memoryText(bytes) { return Math.floor(bytes / GIB) + " GB"; }

  var IDENTIFIER_PATTERN = /^[A-Za-z]{2,20}[0-9]{1,3},[0-9]{1,3}$/;
  var VERSION_PATTERN = /^[0-9]{1,2}(\.[0-9]{1,3}){0,2}$/;

  // ---------------------------------------------------------------------------------------
  // Reading a hardware profile

  function identityOf(profile) {
    var reported = isObject(profile) ? profile : {};
    var identifier = textOf(reported.modelIdentifier).trim();
    if (identifier === "" || !IDENTIFIER_PATTERN.test(identifier)) {
      // Text that is no model identifier (one typed by hand) names no catalog model, yet it was
      // given: it is described as a model the catalog lacks, never as a missing identifier. It
      // keys no scenario and is no model id.
      var status = reported.identityConflict === true ? "conflicting" : (identifier === "" ? "unavailable" : "reported");
      return { identifier: null, given: identifier === "" ? null : identifier, model: null, status: status };
    }
    var model = lookupModel(identifier);
    var architecture = textOf(reported.architecture);
    var mismatch = model !== null && architecture !== "" && architecture !== model.architecture;
    var conflicting = reported.identityConflict === true || mismatch;
    return { identifier: identifier, given: identifier, model: model, status: conflicting ? "conflicting" : "reported", architectureMismatch: mismatch };
  }

  // The installed macOS: its status word and, when known, its ordering value (`major`) and the
  // major the assessment reports (`reported`). Majors before 10.11 are known but not reported:
  // as doubles they would sort after 10.13 (10.9 > 10.13), so only their ordering value is used.
  function installedOf(profile, model) {
    var text = isObject(profile) ? textOf(profile.osVersion).trim() : "";
    if (text === "") return { status: "missing", text: null, major: null, reported: null };
    if (!VERSION_PATTERN.test(text)) return { status: "invalid", text: text, major: null, reported: null };
    var parts = text.split(".");
    var major;
    var reported;
    if (parts[0] === "10") {
      if (parts.length < 2) return { status: "invalid", text: text, major: null, reported: null };
      var minor = Number(parts[1]);
      if (minor > 15) return { status: "uncatalogued", text: text, major: null, reported: null };
      major = versionRank("10." + String(minor));
      reported = minor >= 11 ? major : null;
    } else {
      major = Number(parts[0]);
      if (!releaseByMajor(major)) return { status: "uncatalogued", text: text, major: null, reported: null };
      reported = major;
    }
    if (model && belowMinimum(model, major)) return { status: "below-minimum", text: text, major: major, reported: reported };
    return { status: "known", text: text, major: major, reported: reported };
  }

  // ---------------------------------------------------------------------------------------
  // One model and one release

  function finding(id, severity, title, detail, ids) {
    return { id: id, severity: severity, title: title, detail: detail, sources: ids };
  }

  function memoryBytesOf(profile) {
    var bytes = isObject(profile) ? numberOf(profile.memoryBytes) : null;
    return bytes !== null && bytes > 0 ? bytes : null;
  }

  function graphicsFindings(model, release) {
    var legacy = model.graphics.filter(function (g) { return NON_METAL_GRAPHICS.indexOf(g) >= 0; });
    if (legacy.length === 0) return [];
    var all = legacy.length === model.graphics.length;
    var detail = all
      ? "This Mac’s original graphics predate Metal. On macOS " + release.name + " the patcher brings acceleration back with root patches, but expect slower graphics, visual glitches, and apps that require Metal not opening."
      : "Some graphics cards this Mac shipped with predate Metal. With such a card the patcher needs root patches for acceleration and apps that require Metal will not open; check which card this Mac has.";
    return [finding("graphics-without-metal", all ? "limitation" : "check", all ? "Graphics without Metal" : "Check the graphics card", detail, ["oclp-models", "oclp-post-install"])];
  }

  // Apple's side and the patcher's side of one model and release, with the route that follows.
  function routeView(model, release, profile) {
    var major = release.major;
    var view = { major: major, release: release, findings: [], conflicts: [] };
    if (appleSupports(model, major)) {
      view.route = "apple";
      view.apple = "supported";
      view.oclp = { status: "not-needed" };
      return view;
    }
    view.apple = belowMinimum(model, major) ? "below-minimum" : "not-supported";
    view.route = "none";
    if (view.apple === "below-minimum") {
      view.oclp = { status: "blocked", reason: model.name + " first shipped with " + releaseTitle(model.firstMacOS) + "; neither Apple nor OpenCore Legacy Patcher installs an older macOS on it." };
      return view;
    }
    if (model.architecture !== "x86_64") {
      view.oclp = { status: "not-covered", reason: "OpenCore Legacy Patcher supports Intel Macs only." };
      return view;
    }
    if (!model.patcherSupported) {
      view.oclp = { status: "not-covered", reason: "OpenCore Legacy Patcher’s model list does not include " + model.name + ", so no patched route leads to macOS " + release.name + "." };
      return view;
    }
    var coverage = coverageFor(major);
    if (!coverage) {
      view.oclp = { status: "not-covered", reason: "OpenCore Legacy Patcher installs macOS Big Sur 11 and later; it has no route to macOS " + release.name + "." };
      return view;
    }
    for (var i = 0; i < PATCHER_EXCLUSIONS.length; i++) {
      var exclusion = PATCHER_EXCLUSIONS[i];
      if (exclusion.models.indexOf(model.id) >= 0 && major >= exclusion.fromMajor) {
        view.oclp = { status: "blocked", reason: exclusion.reason };
        view.findings.push(finding("patcher-excludes-model", "blocker", "Not covered on this model", exclusion.reason, ["oclp-models"]));
        return view;
      }
    }
    var memory = memoryBytesOf(profile);
    var needsFloor = major >= PATCHER_MEMORY_FLOOR.fromMajor;
    if (needsFloor && memory !== null && memory < PATCHER_MEMORY_FLOOR.bytes) {
      var reason = "OpenCore Legacy Patcher needs 3 GB of memory or more for macOS Sonoma and later; this Mac reports " + memoryText(memory) + ".";
      view.oclp = { status: "blocked", reason: reason };
      view.findings.push(finding("memory-below-3gb", "blocker", "Less than 3 GB of memory", reason, ["oclp-models"]));
      return view;
    }
    view.route = coverage.channel === "stable" ? "oclp-stable" : "oclp-prerelease";
    view.oclp = { status: coverage.channel };
    if (coverage.channel === "stable") {
      var patcher = newestStableReleaseCovering(major);
      view.oclp.release = { version: patcher.version, channel: "stable", publishedAt: patcher.publishedAt };
    }
    view.findings.push(finding("opencore-boot", "requirement", "Starts only through OpenCore",
      "This Mac starts macOS " + release.name + " only through OpenCore, which OpenCore Legacy Patcher writes to the installer USB and later to the internal disk. Keep the USB drive until OpenCore is installed on the internal disk.",
      ["oclp-build", "oclp-boot"]));
    if (coverage.channel !== "stable") {
      view.findings.push(finding("prerelease-only", "limitation", "Only prerelease builds cover macOS " + release.name,
        "No stable OpenCore Legacy Patcher release covers macOS " + release.name + ". Only prerelease (development) builds aim at it; Tessary has reviewed none of them and offers no download. Expect missing features and breakage.",
        ["oclp-releases"]));
      view.conflicts.push({
        id: "patcher-coverage-" + String(major),
        text: "The patcher’s stable release notes stop at macOS Sequoia, while its prerelease work targets macOS " + release.name + ": whether " + release.name + " is covered depends on which of the two you count.",
        sources: ["oclp-releases", "oclp-models"]
      });
    }
    if (needsFloor) {
      if (memory === null) {
        view.findings.push(finding("memory-3gb", "requirement", "3 GB of memory or more",
          "OpenCore Legacy Patcher needs 3 GB of memory or more for macOS Sonoma and later. Tessary has no memory size for this Mac: check it in About This Mac.",
          ["oclp-models"]));
      } else {
        view.findings.push(finding("memory-3gb", "check", "3 GB of memory or more",
          "OpenCore Legacy Patcher needs 3 GB of memory or more for macOS Sonoma and later; this Mac reports " + memoryText(memory) + ".",
          ["oclp-models"]));
      }
    }
    view.findings.push(finding("root-patches", "limitation", "Root patches after every update",
      "Drivers Apple removed for this Mac’s hardware come back only through the patcher’s root patches. A macOS update removes them: update the patcher first, then apply root patches again after each update.",
      ["oclp-post-install"]));
    view.findings = view.findings.concat(graphicsFindings(model, release));
    view.findings.push(finding("installer-usb", "check", "A USB drive of 32 GB",
      "The patcher writes the macOS installer and OpenCore to one USB drive, which it erases. Recent installers do not fit on 16 GB drives.",
      ["oclp-installer"]));
    return view;
  }

  function statusOf(view, installed) {
    if (installed.status === "known" && view.major < installed.major) {
      return view.route === "none" ? "blocked" : "downgrade";
    }
    if (view.route === "apple") return "official";
    if (view.route === "none") return "blocked";
    return "experimental";
  }

  // ---------------------------------------------------------------------------------------
  // Automatic target and scenario key

  function automaticTarget(profile) {
    var identity = identityOf(profile);
    if (!identity.model) {
      return { reason: identity.given ? "This Mac model is not in Tessary’s catalog, so no target is suggested." : "The Mac model is unknown, so no target is suggested." };
    }
    var model = identity.model;
    var installed = installedOf(profile, model);
    var known = installed.status === "known";
    var ceiling = releaseByMajor(ceilingMajor(model));
    if (ceiling && (!known || installed.major < ceiling.major)) {
      return { major: ceiling.major, reason: "macOS " + ceiling.name + " is the newest version Apple supports on " + model.name + "." };
    }
    var newestStable = null;
    RELEASES.forEach(function (release) {
      if ((!known || release.major > installed.major) && routeView(model, release, profile).route === "oclp-stable") newestStable = release;
    });
    if (newestStable) {
      return { major: newestStable.major, reason: "Apple’s support for " + model.name + " ends with " + ceilingTitle(model) + "; macOS " + newestStable.name + " is the newest release a stable OpenCore Legacy Patcher release covers." };
    }
    var current = known ? releaseByMajor(installed.major) : null;
    if (current) {
      return { major: current.major, reason: "This Mac already runs macOS " + current.name + "; no newer release has a supported or stable route on it." };
    }
    if (ceiling) {
      return { major: ceiling.major, reason: "macOS " + ceiling.name + " is the newest version Apple supports on " + model.name + "." };
    }
    return { reason: "Apple’s support for " + model.name + " ended with " + ceilingTitle(model) + ", and no release in Tessary’s catalog has a route for it." };
  }

  function targetScenarioKey(profile, mode) {
    if (mode !== "detected" && mode !== "manual") return null;
    var identity = identityOf(profile);
    if (!identity.identifier || identity.status !== "reported") return null;
    return "target_v1_" + mode + "_" + identity.identifier.replace(/[^A-Za-z0-9]/g, "_");
  }

  // ---------------------------------------------------------------------------------------
  // Assessment

  function securityOf(major) {
    return { status: SECURITY_BATCH.indexOf(major) >= 0 ? "in-latest-batch" : "not-in-latest-batch" };
  }

  function optionFor(model, release, profile, installed) {
    var view = routeView(model, release, profile);
    var status = statusOf(view, installed);
    var isInstalled = installed.status === "known" && installed.major === release.major;
    var earlier = installed.status === "known" && release.major < installed.major;
    var label;
    if (view.route === "none") {
      label = view.apple === "below-minimum" ? "Older than this Mac" : "No supported route";
    } else if (isInstalled) {
      label = view.route === "apple" ? "Installed" : "Installed · OpenCore Legacy Patcher";
    } else if (view.route === "apple") {
      label = earlier ? "Earlier · Supported by Apple" : "Supported by Apple";
    } else if (view.route === "oclp-stable") {
      label = earlier ? "Earlier · OpenCore Legacy Patcher" : "OpenCore Legacy Patcher";
    } else {
      label = earlier ? "Earlier · OCLP prerelease only" : "OCLP prerelease only";
    }
    return {
      major: release.major, name: release.name, route: view.route,
      status: isInstalled && status !== "blocked" ? "installed" : status,
      label: label, installed: isInstalled, earlier: earlier
    };
  }

  function officialPathsOf(model) {
    return RELEASES.filter(function (release) { return appleSupports(model, release.major); }).map(function (release) {
      return {
        major: release.major, name: release.name,
        supportLevel: release.major === ceilingMajor(model) ? "newest-supported" : "supported",
        installerRequirementsVerified: false
      };
    });
  }

  function catalogSupportOf(model) {
    var support = {
      modelId: model.id,
      modelName: model.name,
      officialCeiling: ceilingRelease(model),
      minimumStatus: model.firstMacOS !== null ? "recorded" : "before-catalog",
      unverifiedReleases: [],
      sources: sources([compatibilitySourceId(ceilingMajor(model)), "oclp-models"])
    };
    if (model.firstMacOS !== null) support.minimumVersion = String(model.firstMacOS);
    return support;
  }

  function compatibilityRecord(model, release, view) {
    var apple = {
      status: view.apple,
      ceiling: ceilingMajor(model),
      sources: [compatibilitySourceId(release.major), compatibilitySourceId(ceilingMajor(model)), "apple-security"].filter(function (id, index, all) {
        return SOURCES[id] && all.indexOf(id) === index;
      }),
      security: securityOf(release.major)
    };
    var oclp = {
      status: view.oclp.status,
      findings: view.findings,
      conflicts: view.conflicts,
      sources: ["oclp-models", "oclp-releases"]
    };
    if (view.oclp.release) oclp.release = view.oclp.release;
    if (view.oclp.reason) oclp.reason = view.oclp.reason;
    return {
      modelId: model.id, targetMajor: release.major, targetName: release.name, route: view.route,
      apple: apple, oclp: oclp, verifiedAt: REVIEWED_AT, knowledgeVersion: KNOWLEDGE_VERSION
    };
  }

  var NO_REPORTS = {
    level: "none-recorded",
    rationale: "This knowledge package records no tested-installation reports for this model and release; the verdict rests on Apple’s compatibility lists and the patcher’s published model list.",
    reports: []
  };

  var COMMON_LIMITATIONS = [
    "Tessary uses the model identifier and macOS version that macOS reports; it does not inspect the hardware itself.",
    "Compatibility data reviewed " + REVIEWED_AT + ". Later releases of macOS or of OpenCore Legacy Patcher can change this verdict."
  ];

  function verdictTexts(status, model, release, view, installed) {
    var name = "macOS " + release.name;
    var ceiling = ceilingTitle(model);
    switch (status) {
    case "official":
      if (installed.status === "known" && installed.major === release.major) {
        return {
          heading: name + " is installed and supported",
          summary: "Apple supports " + name + " on " + model.name + ", and it is the installed release. Keep it up to date with Software Update.",
          confidence: "high",
          rationale: "Apple lists " + model.name + " among the Macs compatible with " + name + ".",
          next: "Keep a current backup and install updates from Software Update."
        };
      }
      return {
        heading: name + " is supported on this Mac",
        summary: "Apple supports " + name + " on " + model.name + ". Upgrade with Apple’s own installer after a full backup.",
        confidence: "high",
        rationale: "Apple lists " + model.name + " among the Macs compatible with " + name + ".",
        next: "Back up this Mac, then upgrade with Apple’s installer."
      };
    case "experimental":
      var prerelease = view.route === "oclp-prerelease";
      return {
        heading: name + " needs OpenCore Legacy Patcher",
        summary: "The newest version Apple supports on " + model.name + " is " + ceiling + ". " + name + " runs on it only through OpenCore Legacy Patcher" +
          (prerelease ? ", and only the patcher’s prerelease builds aim at it." : ", which lists this Mac."),
        confidence: prerelease ? "low" : "medium",
        rationale: prerelease
          ? "Apple does not list this Mac for " + name + ", and no stable patcher release covers " + name + "."
          : "Apple does not list this Mac for " + name + "; the patcher’s model list includes it and its stable releases cover " + name + ".",
        next: prerelease
          ? "Stay on a supported release unless this Mac is a spare you can afford to lose; read the limitations first."
          : "Read the requirements and limitations, back up, and follow the patcher’s installation guide."
      };
    case "blocked":
      return {
        heading: "No supported route to " + name,
        summary: "The newest version Apple supports on " + model.name + " is " + ceiling + ". " + (view.oclp.reason || "No patched route leads to " + name + "."),
        confidence: "high",
        rationale: "Neither Apple’s compatibility list nor the patcher’s coverage includes this Mac for " + name + ".",
        next: "Stay on or return to " + ceiling + ", the newest version Apple supports on this Mac."
      };
    case "downgrade":
      return {
        heading: name + " is earlier than the installed macOS",
        summary: "This Mac runs macOS " + installed.text + ". Going back to " + name + " means erasing the startup disk, installing " + name + " and restoring your files from a backup made for it.",
        confidence: "medium",
        rationale: view.route === "apple"
          ? "Apple supports " + name + " on " + model.name + ", but Apple’s installers do not downgrade in place."
          : name + " runs on this Mac only through OpenCore Legacy Patcher, and going back to it erases the startup disk.",
        next: "Make a backup you can restore from, then plan an erase and reinstall."
      };
    }
    return null;
  }

  // " for macOS Sequoia", or nothing when no target release was chosen.
  function forRelease(releaseName) {
    return releaseName === null ? "" : " for macOS " + releaseName;
  }

  function unknownTexts(identity, installed, releaseName) {
    if (identity.status === "conflicting") {
      return {
        heading: "Confirm which Mac this is",
        summary: identity.architectureMismatch
          ? "The processor this Mac reports does not match the catalog’s " + identity.model.name + ". Confirm the model before relying on any verdict."
          : "The details this Mac reports disagree with each other. Confirm the model before relying on any verdict.",
        rationale: "The Mac’s identity is not consistent, so no verdict is given.",
        next: "Confirm the model identifier in System Information, then enter it by hand."
      };
    }
    if (!identity.model) {
      return {
        heading: "Mac not in Tessary’s catalog",
        summary: identity.given
          ? "Tessary has no compatibility facts for " + identity.given + ". No verdict is given" + forRelease(releaseName) + "."
          : "Tessary has no model identifier for this Mac. No verdict is given.",
        rationale: "Compatibility verdicts rest on the catalog’s facts for the model.",
        next: "Choose the model by hand if you know it."
      };
    }
    var why = {
      missing: "The installed macOS version was not given.",
      invalid: "The installed macOS version is not a valid version number.",
      uncatalogued: "The installed macOS version lies outside the releases this knowledge package covers.",
      "below-minimum": "The installed macOS version is older than the first macOS " + identity.model.name + " shipped with."
    }[installed.status];
    return {
      heading: "Installed macOS needs confirmation",
      summary: why + " Confirm the installed version to get a verdict" + forRelease(releaseName) + ".",
      rationale: "The verdict depends on the installed macOS, which is not established.",
      next: "Confirm the installed macOS version in About This Mac."
    };
  }

  function assessHardware(profile, targetMajor) {
    var identity = identityOf(profile);
    var model = identity.model;
    var installed = installedOf(profile, model);
    var target = releaseByMajor(numberOf(targetMajor));
    var targetName = target ? target.name : (numberOf(targetMajor) !== null ? String(targetMajor) : "No target");

    var scope = "reported-hardware";
    if (!model) scope = "unavailable";
    else if (identity.status !== "reported" || installed.status !== "known") scope = "catalog-only";

    var assessment = {
      beyondAppleSupport: false,
      status: "unknown",
      heading: "", summary: "",
      targetName: targetName,
      assessmentScope: scope,
      identityStatus: identity.given ? identity.status : (identity.status === "conflicting" ? "conflicting" : "unavailable"),
      currentOSStatus: installed.status,
      officialPaths: [],
      options: [],
      confidence: "not-established",
      evidenceRationale: "",
      installationEvidence: NO_REPORTS,
      nextAction: "",
      sources: [],
      limitations: COMMON_LIMITATIONS.slice(),
      knowledgeVersion: KNOWLEDGE_VERSION,
      reviewedAt: REVIEWED_AT
    };
    if (identity.identifier) assessment.modelId = identity.identifier;
    if (model) assessment.modelName = model.name;
    if (installed.reported !== null) assessment.currentOs = installed.reported;
    if (target) assessment.targetMajor = target.major;

    var sourceIds = [];
    if (model) {
      assessment.catalogSupport = catalogSupportOf(model);
      assessment.options = RELEASES.map(function (release) { return optionFor(model, release, profile, installed); });
      sourceIds.push(compatibilitySourceId(ceilingMajor(model)));
    }
    if (target) {
      sourceIds.push(compatibilitySourceId(target.major));
      if (model) assessment.beyondAppleSupport = target.major > ceilingRank(model);
    }

    if (scope === "reported-hardware" && target) {
      var view = routeView(model, target, profile);
      var status = statusOf(view, installed);
      var texts = verdictTexts(status, model, target, view, installed);
      assessment.status = status;
      assessment.heading = texts.heading;
      assessment.summary = texts.summary;
      assessment.confidence = texts.confidence;
      assessment.evidenceRationale = texts.rationale;
      assessment.nextAction = texts.next;
      assessment.officialPaths = officialPathsOf(model);
      if (view.route !== "none") assessment.route = view.route;
      assessment.compatibility = compatibilityRecord(model, target, view);
      if (view.route === "oclp-prerelease") {
        assessment.limitations.push("Only prerelease builds of OpenCore Legacy Patcher aim at macOS " + target.name + "; Tessary has reviewed none of them.");
      }
      sourceIds = sourceIds.concat(["apple-security", "oclp-models", "oclp-releases"]);
      view.findings.forEach(function (f) { sourceIds = sourceIds.concat(f.sources); });
      view.conflicts.forEach(function (c) { sourceIds = sourceIds.concat(c.sources); });
    } else {
      var unknown;
      if (scope === "reported-hardware") {
        unknown = {
          heading: "No target release chosen",
          summary: "Choose a macOS release from the catalog to get a verdict.",
          rationale: "A verdict needs a target release.",
          next: "Choose a target macOS release."
        };
      } else {
        unknown = unknownTexts(identity, installed, target ? target.name : null);
      }
      assessment.heading = unknown.heading;
      assessment.summary = unknown.summary;
      assessment.evidenceRationale = unknown.rationale;
      assessment.nextAction = unknown.next;
      if (model && target) {
        // Catalog reference only: the verdict cannot rest on this Mac's reported state.
        var reference = routeView(model, target, profile);
        assessment.compatibility = compatibilityRecord(model, target, reference);
        sourceIds = sourceIds.concat(["apple-security", "oclp-models", "oclp-releases"]);
        reference.findings.forEach(function (f) { sourceIds = sourceIds.concat(f.sources); });
        reference.conflicts.forEach(function (c) { sourceIds = sourceIds.concat(c.sources); });
      }
      if (installed.status !== "known") sourceIds.push("apple-versions");
      if (installed.status === "missing") assessment.limitations.push("No installed macOS version was given.");
    }
    assessment.sources = sources(sourceIds);
    return assessment;
  }

  // ---------------------------------------------------------------------------------------
  // Upgrade plan

  var ROLES = ["unknown", "primary", "secondary"];

  function readProgress(progress) {
    var given = isObject(progress) ? progress : {};
    var checks = {};
    if (isObject(given.checks)) {
      Object.keys(given.checks).forEach(function (id) {
        if (typeof given.checks[id] === "boolean") checks[id] = given.checks[id];
      });
    }
    return {
      schemaVersion: 1,
      deviceRole: ROLES.indexOf(given.deviceRole) >= 0 ? given.deviceRole : "unknown",
      checks: checks,
      unsupportedAcknowledged: given.unsupportedAcknowledged === true,
      reviewRequired: given.reviewRequired === true
    };
  }

  function readEnvironment(environment) {
    var given = isObject(environment) ? environment : {};
    return {
      mode: textOf(given.mode),
      osVersion: textOf(given.osVersion) || null,
      osBuild: textOf(given.osBuild) || null,
      graphics: listOf(given.graphics).filter(function (g) { return typeof g === "string"; }),
      generatedAt: textOf(given.generatedAt) || null,
      installationGuide: isObject(given.installationGuide) ? given.installationGuide : null,
      findings: isObject(given.findings) ? given.findings : null
    };
  }

  // The few facts of an assessment the plan uses, read defensively: the host hands back what
  // it decoded, but nothing here may throw on an odd value.
  function readAssessment(assessment) {
    var a = isObject(assessment) ? assessment : {};
    var compatibility = isObject(a.compatibility) ? a.compatibility : null;
    var oclp = compatibility && isObject(compatibility.oclp) ? compatibility.oclp : null;
    return {
      status: textOf(a.status),
      scope: textOf(a.assessmentScope),
      identityStatus: textOf(a.identityStatus),
      currentOSStatus: textOf(a.currentOSStatus),
      route: typeof a.route === "string" ? a.route : null,
      modelId: textOf(a.modelId),
      modelName: textOf(a.modelName),
      currentOs: numberOf(a.currentOs),
      targetMajor: numberOf(a.targetMajor),
      targetName: textOf(a.targetName),
      heading: textOf(a.heading),
      summary: textOf(a.summary),
      nextAction: textOf(a.nextAction),
      knowledgeVersion: textOf(a.knowledgeVersion),
      findings: oclp ? listOf(oclp.findings).filter(isObject) : [],
      hasCompatibility: compatibility !== null,
      sources: listOf(a.sources).filter(isObject),
      limitations: listOf(a.limitations).filter(function (l) { return typeof l === "string"; })
    };
  }

  function isScoped(a) { return a.scope === "reported-hardware"; }

  function keyFindingsOf(a) {
    if (!isScoped(a) || !a.hasCompatibility) return [];
    return a.findings.filter(function (f) { return f.severity !== "check"; });
  }

  function requiresOpenCore(a) {
    return isScoped(a) && (a.status === "experimental" || a.status === "downgrade") &&
      (a.route === "oclp-stable" || a.route === "oclp-prerelease");
  }

  function targetLabel(a) {
    var release = releaseByMajor(a.targetMajor);
    if (release) return "macOS " + release.name + " " + String(release.major);
    // Without a target the name is the engine's placeholder, never a macOS.
    return a.targetName && numberOf(a.targetMajor) !== null ? "macOS " + a.targetName : "the chosen macOS";
  }

  function modelLabel(a) {
    if (a.modelName) return a.modelName;
    if (a.modelId) return a.modelId;
    return "This Mac";
  }

  function ceilingOf(a) {
    var model = lookupModel(a.modelId);
    return model ? ceilingTitle(model) : null;
  }

  function catalogModel(a) { return lookupModel(a.modelId); }

  // The verdict's own wording: the same labels the app shows for an assessment.
  function presentationOf(a) {
    var scoped = isScoped(a);
    if (a.identityStatus === "conflicting") return { tone: "caution", label: "Confirm which Mac this is" };
    if (a.scope === "unavailable" || a.identityStatus === "unavailable") return { tone: "neutral", label: "Mac not in Tessary’s catalog" };
    if (a.currentOSStatus !== "known") return { tone: "caution", label: "Installed macOS needs confirmation" };
    if (a.status === "official" && scoped) {
      if (a.currentOs !== null && a.targetMajor !== null && a.currentOs === a.targetMajor) return { tone: "positive", label: "Supported by Apple · Installed" };
      return { tone: "positive", label: "Supported by Apple" };
    }
    if (a.status === "experimental" && scoped) {
      return { tone: "caution", label: a.route === "oclp-prerelease" ? "Not supported by Apple · OCLP prerelease only" : "Not supported by Apple · OpenCore Legacy Patcher" };
    }
    if (a.status === "blocked") return { tone: "critical", label: "No supported route" };
    if (a.status === "downgrade") {
      return { tone: "caution", label: requiresOpenCore(a) ? "Earlier version · Requires OpenCore Legacy Patcher" : "Earlier version · Needs a recovery plan" };
    }
    return { tone: "neutral", label: "Not established" };
  }

  function task(id, title, explanation, ids, progress) {
    return { id: id, title: title, explanation: explanation, confirmed: progress.checks[id] === true, sources: sources(ids) };
  }

  function checklistOf(a, keyFindings, progress) {
    var target = targetLabel(a);
    var patched = a.route === "oclp-stable" || a.route === "oclp-prerelease";
    var tasks = [];
    var backup = a.status === "downgrade"
      ? "Going back to an earlier macOS erases the startup disk. Make a full backup now and check that you can open recent files in it: it is how your files come back."
      : patched
        ? "Make a full Time Machine backup on an external disk and check that recent files open from it. A patched installation can fail in ways that need an erase."
        : "Make a full Time Machine backup on an external disk and check that recent files open from it. An upgrade cannot be undone without erasing the Mac.";
    tasks.push(task("backup", "Back up this Mac and check the backup", backup, ["apple-time-machine"], progress));
    tasks.push(task("storage", "Make room on the startup disk",
      "Have at least " + gigabytes(STORAGE_REFERENCE_BYTES) + " free before you start: room for the full installer, the upgrade itself and a margin.",
      ["apple-install"], progress));
    var apps = "Check that the apps, plug-ins, printers and other devices you rely on support " + target + ".";
    if (a.targetMajor !== null && a.targetMajor >= 10.15 && a.currentOs !== null && a.currentOs < 10.15) {
      apps += " From macOS Catalina on, 32-bit apps no longer open.";
    }
    tasks.push(task("apps", "Check your apps and accessories", apps, ["apple-install"], progress));
    var recovery = patched
      ? "Make a bootable installer of the macOS this Mac runs now with Apple’s createinstallmedia and keep it with your backup, so you can reinstall it if the patched system does not start."
      : "Know how to start this Mac from macOS Recovery and keep your backup disk at hand, so you can reinstall macOS and restore if the upgrade fails.";
    tasks.push(task("recovery", "Have a way back", recovery, patched ? ["apple-bootable", "oclp-troubleshooting"] : ["apple-recovery", "apple-reinstall"], progress));
    if (keyFindings.length > 0) {
      var titles = keyFindings.map(function (f) { return textOf(f.title); }).filter(function (t) { return t !== ""; });
      tasks.push(task("limitations", "Read the requirements and limitations",
        "This route has " + keyFindings.length + (keyFindings.length === 1 ? " point" : " points") + " to accept before you start" +
          (titles.length > 0 ? ": " + titles.join("; ") + "." : ".") + " Read each one on the Evidence page.",
        ["oclp-models", "oclp-post-install"], progress));
    }
    return tasks;
  }

  function readinessOf(a, tasks, progress, acknowledgment) {
    var target = targetLabel(a);
    var scoped = isScoped(a);
    if (!(scoped && (a.status === "official" || a.status === "experimental"))) {
      return stoppedReadiness(a, target);
    }
    var reasons = [];
    var unconfirmed = tasks.filter(function (t) { return !t.confirmed; });
    unconfirmed.forEach(function (t) { reasons.push("Not yet confirmed: " + t.title + "."); });
    if (progress.deviceRole === "unknown") {
      reasons.push("Say whether you rely on this Mac every day or can do without it while you upgrade.");
    }
    var holding = unconfirmed.length > 0 || progress.deviceRole === "unknown";
    if (acknowledgment.required && !acknowledgment.acknowledged) {
      reasons.push("This route is not supported by Apple, and you have not acknowledged that yet.");
      holding = true;
    }
    if (a.status === "official") {
      reasons.push("Apple supports " + target + " on this Mac; use Apple’s own installer.");
      reasons.push("Going back to the current macOS later means erasing the Mac and restoring from your backup.");
      return {
        grade: holding ? "hold" : "official",
        headline: holding ? "Finish preparing before you upgrade" : "Prepared for Apple’s upgrade to " + target,
        reasons: reasons,
        next: holding
          ? ["Work through the unconfirmed tasks.", "Then upgrade with Apple’s installer."]
          : ["Connect the Mac to power.", "Start the upgrade from Software Update or the full installer.", "Keep the backup disk until the new macOS has proved itself."]
      };
    }
    var prerelease = a.route === "oclp-prerelease";
    reasons.push("Apple does not support " + target + " on this Mac; it runs only through OpenCore Legacy Patcher.");
    if (prerelease) reasons.push("Only prerelease builds of the patcher aim at " + target + ": OCLP prerelease only, with no reviewed release.");
    if (progress.deviceRole === "primary") reasons.push("You rely on this Mac: a failed patched installation can leave it without a working system until you restore it.");
    return {
      grade: holding ? "hold" : "verify",
      headline: holding ? "Finish preparing before an unsupported installation" : "Prepared for an experimental installation: verify each step",
      reasons: reasons,
      next: holding
        ? ["Work through the unconfirmed tasks and acknowledge the unsupported route."]
        : ["Follow the patcher’s installation guide step by step.", "After installing, apply root patches and check Wi-Fi, graphics and sleep.", "Keep the bootable installer of your current macOS until the new system has proved itself."]
    };
  }

  function stoppedReadiness(a, target) {
    var model = catalogModel(a);
    var ceiling = ceilingOf(a);
    if (a.status === "blocked") {
      return {
        grade: "stop",
        headline: "No supported route to " + target,
        reasons: (ceiling ? ["The newest version Apple supports on this Mac is " + ceiling + "."] : []).concat(
          ["Neither Apple nor OpenCore Legacy Patcher has a route to " + target + " on this Mac."]),
        next: ceiling ? ["Stay on or return to " + ceiling + "."] : ["Choose another target release."]
      };
    }
    if (a.status === "downgrade") {
      return {
        grade: "stop",
        headline: "Going back to " + target + " erases this Mac",
        reasons: [
          "An earlier macOS cannot be installed over a later one: the startup disk must be erased first.",
          "Files come back only from a backup; Time Machine backups made on a later macOS may not restore to an earlier one."
        ],
        next: [requiresOpenCore(a)
          ? "Follow OpenCore Legacy Patcher’s guide to install " + target + " on an erased disk."
          : "Make a bootable installer of " + target + " with Apple’s createinstallmedia, erase the disk and install from it.",
          "Restore your files from the backup."]
      };
    }
    var reasons = [];
    if (a.identityStatus === "conflicting") reasons.push("The Mac’s reported details disagree with each other.");
    else if (!model) reasons.push(a.modelId ? "Tessary’s catalog has no facts for " + a.modelId + "." : "The Mac’s model is not known.");
    else if (a.currentOSStatus !== "known") reasons.push("The installed macOS version is not established.");
    else if (a.targetMajor === null) reasons.push("No target release is chosen.");
    else reasons.push("The verdict is not established.");
    return {
      grade: "stop",
      headline: "Tessary stops here until this Mac’s details are confirmed",
      reasons: reasons,
      next: [a.nextAction || "Confirm the Mac’s model and installed macOS."]
    };
  }

  function acknowledgmentOf(a, progress) {
    var required = requiresOpenCore(a);
    return {
      required: required,
      acknowledged: progress.unsupportedAcknowledged,
      text: required
        ? "I understand that Apple does not support " + targetLabel(a) + " on this Mac, that it runs only through OpenCore Legacy Patcher, and that if it fails I restore this Mac myself from my backup."
        : "No acknowledgment is needed for this route."
    };
  }

  function detectedRows(findings) {
    var rows = [];
    var storage = isObject(findings.storage) ? findings.storage : {};
    var available = numberOf(storage.availableBytes);
    var purgeable = storage.purgeableEstimateIsLarger === true;
    var context = textOf(storage.context) || "Startup volume (/)";
    var note = "Tessary plans with " + gigabytes(STORAGE_REFERENCE_BYTES) + " free: room for the full installer, the upgrade and a margin." +
      (purgeable ? " macOS can free more space by removing purgeable files when it needs it." : "");
    if (available === null) {
      rows.push({ id: "storage", title: "Free space", status: "unknown", message: "Free space on the startup disk could not be read.", note: note, comparison: "Not read · " + gigabytes(STORAGE_REFERENCE_BYTES) + " planned", sources: [] });
    } else {
      var enough = available >= STORAGE_REFERENCE_BYTES;
      rows.push({
        id: "storage", title: "Free space", status: enough ? "ok" : "below-reference",
        message: context + ": " + gigabytes(available) + " free." + (enough ? "" : " Make room before you start."),
        note: note, comparison: gigabytes(available) + " free · " + gigabytes(STORAGE_REFERENCE_BYTES) + " planned", sources: sources(["apple-install"])
      });
    }
    var power = textOf(findings.power);
    var powerRow = {
      external: ["ok", "Connected to power."],
      battery: ["attention", "Running on battery. Connect the charger before you install."],
      notApplicable: ["ok", "This Mac runs on mains power."]
    }[power] || ["unknown", "The power source could not be read."];
    rows.push({ id: "power", title: "Power", status: powerRow[0], message: powerRow[1], note: "Keep the Mac connected to power for the whole installation.", comparison: power || "unknown", sources: [] });
    var volumes = numberOf(findings.externalStorageVolumes);
    rows.push({
      id: "external-storage", title: "External storage",
      status: volumes === null ? "unknown" : "info",
      message: volumes === null ? "Mounted external volumes could not be counted."
        : volumes === 0 ? "No external storage is mounted. Connect your backup disk to make the backup."
          : volumes + (volumes === 1 ? " external volume is" : " external volumes are") + " mounted.",
      note: "Eject disks you do not need before installing, so that none is chosen by mistake.",
      comparison: volumes === null ? "Not counted" : String(volumes), sources: []
    });
    var displays = numberOf(findings.nonBuiltInDisplays);
    rows.push({
      id: "displays", title: "Displays",
      status: displays === null ? "unknown" : "info",
      message: displays === null ? "Connected displays could not be counted."
        : displays === 0 ? "No external display is connected." : displays + (displays === 1 ? " display" : " displays") + " other than a built-in panel " + (displays === 1 ? "is" : "are") + " online.",
      note: "During installation some Macs show progress on one display only; keep the main display connected.",
      comparison: displays === null ? "Not counted" : String(displays), sources: []
    });
    return rows;
  }

  function detectedPreparationOf(environment) {
    if (environment.mode !== "detected" || !environment.findings) return { local: false, rows: [] };
    var result = { local: true, rows: detectedRows(environment.findings) };
    var checkedAt = textOf(environment.findings.checkedAt);
    if (checkedAt) result.checkedAt = checkedAt;
    return result;
  }

  function advice(id, title, actions, context, specificity, ids) {
    return { id: id, title: title, actions: actions, context: context, specificity: specificity, sources: sources(ids) };
  }

  function troubleshootingOf(a) {
    var patched = a.route === "oclp-stable" || a.route === "oclp-prerelease";
    var model = catalogModel(a);
    var silicon = model ? model.architecture === "arm64" : false;
    var startKey = silicon
      ? "Shut down, then press and hold the power button until the startup options appear."
      : "Restart and hold the Option (⌥) key until the startup disks appear.";
    return [
      advice("backup", "The backup does not finish", [
        "Connect the backup disk directly to the Mac, not through a hub.",
        "Leave the Mac awake and connected to power until Time Machine reports the backup complete.",
        "If Time Machine keeps failing, erase the backup disk in Disk Utility and start a new backup."
      ], "Before upgrading", "general", ["apple-time-machine"]),
      advice("usb", "The installer USB does not appear at startup", patched ? [
        "Restart and hold the Option (⌥) key; choose EFI Boot on the USB drive, then the installer in OpenCore’s menu.",
        "If EFI Boot is missing, run Build and Install OpenCore for the USB drive again in OpenCore Legacy Patcher.",
        "Use a USB port on the Mac itself, not a hub."
      ] : [
        startKey,
        "If the installer is missing, make the USB again with the full installer and Apple’s createinstallmedia.",
        silicon ? "Use a USB port on the Mac itself, not a hub." : "On a Mac with the T2 chip, allow booting from external media in Startup Security Utility."
      ], "Installer and startup", "route", patched ? ["oclp-boot", "oclp-installer"] : ["apple-bootable"]),
      advice("boot", "The Mac does not start after installing", patched ? [
        "Start from the USB drive’s EFI Boot entry to reach OpenCore, then choose the installed macOS.",
        "Once it starts, open OpenCore Legacy Patcher and install OpenCore to the internal disk.",
        "If it still fails, start from the bootable installer of your previous macOS and reinstall it."
      ] : [
        "Start up from macOS Recovery and choose Reinstall macOS; your files stay in place.",
        "If Recovery does not start, use the bootable installer USB."
      ], "Installer and startup", "route", patched ? ["oclp-boot", "oclp-troubleshooting"] : ["apple-recovery", "apple-reinstall"]),
      advice("freeze", "The installation stalls or restarts in a loop", patched ? [
        "Give it time: the installer can show no progress for half an hour between restarts.",
        "At each restart choose the macOS Installer entry in OpenCore’s menu until installation finishes.",
        "If it loops at the same stage three times, start again from the USB drive."
      ] : [
        "Give it time: the installer can show no progress for half an hour between restarts.",
        "Keep the Mac connected to power.",
        "If it loops at the same stage three times, start from macOS Recovery and reinstall."
      ], "Problems during installation", "route", patched ? ["oclp-troubleshooting"] : ["apple-reinstall"]),
      advice("wifi", "No Wi-Fi after installing", patched ? [
        "Connect by Ethernet or by USB tethering from an iPhone.",
        "Open OpenCore Legacy Patcher and run Post-Install Root Patch, then restart."
      ] : [
        "Restart the Mac and the router.",
        "Remove the network in Wi-Fi settings and join it again."
      ], "After installation", patched ? "route" : "general", patched ? ["oclp-post-install"] : ["apple-install"]),
      advice("graphics", "Graphics are slow or glitchy", patched ? [
        "Open OpenCore Legacy Patcher and run Post-Install Root Patch, then restart.",
        "After every macOS update, apply root patches again."
      ] : [
        "Install the latest update from Software Update.",
        "Wait for indexing after the upgrade to finish; the Mac is busy for the first hours."
      ], "After installation", patched ? "route" : "general", patched ? ["oclp-post-install"] : ["apple-install"]),
      advice("input", "Keyboard, trackpad or mouse do not respond", patched ? [
        "Connect a USB keyboard and mouse to get through setup.",
        "Open OpenCore Legacy Patcher, apply root patches and check its troubleshooting page for this model."
      ] : [
        "Connect a USB keyboard and mouse to get through setup.",
        "Restart; if the built-in devices still do not respond, reinstall macOS from macOS Recovery."
      ], "After installation", patched ? "route" : "general", patched ? ["oclp-troubleshooting"] : ["apple-recovery"]),
      advice("ota", "Installing macOS updates later", patched ? [
        "Before a macOS update, update OpenCore Legacy Patcher and check that it supports the update.",
        "Expect full-size downloads: a root-patched system receives complete updates.",
        "After the update, apply root patches again."
      ] : [
        "Install updates from Software Update.",
        "Back up before each update."
      ], "After installation", patched ? "route" : "general", patched ? ["oclp-post-install"] : ["apple-install", "apple-security"])
    ];
  }

  function contextOf(a, environment) {
    var revision = JSON.stringify({
      system: { osVersion: environment.osVersion, osBuild: environment.osBuild, graphics: environment.graphics },
      knowledgeVersion: KNOWLEDGE_VERSION,
      verdict: { status: a.status, route: a.route, currentOs: a.currentOs, scope: a.scope }
    });
    var context = { revision: revision };
    var stable = isScoped(a) && a.identityStatus === "reported" && a.currentOSStatus === "known" &&
      catalogModel(a) !== null && releaseByMajor(a.targetMajor) !== null &&
      (environment.mode === "detected" || environment.mode === "manual");
    if (stable) {
      context.key = "v1_" + environment.mode + "_" + a.modelId.replace(/[^A-Za-z0-9]/g, "_") + "_to_" + String(a.targetMajor).replace(".", "_");
    }
    return context;
  }

  function createUpgradePlan(assessment, progress, environment) {
    var a = readAssessment(assessment);
    var answers = readProgress(progress);
    var env = readEnvironment(environment);
    var keyFindings = keyFindingsOf(a);
    var tasks = checklistOf(a, keyFindings, answers);
    var ids = {};
    tasks.forEach(function (t) { ids[t.id] = true; });
    var kept = {};
    Object.keys(answers.checks).forEach(function (id) { if (ids[id]) kept[id] = answers.checks[id]; });
    answers.checks = kept;
    var acknowledgment = acknowledgmentOf(a, answers);
    var readiness = readinessOf(a, tasks, answers, acknowledgment);
    var troubleshooting = troubleshootingOf(a);
    var referenceIds = [];
    a.sources.forEach(function (s) { if (typeof s.id === "string") referenceIds.push(s.id); });
    var references = sources(referenceIds);
    var seen = {};
    references.forEach(function (r) { seen[r.id] = true; });
    tasks.concat(troubleshooting).forEach(function (item) {
      item.sources.forEach(function (s) { if (!seen[s.id]) { seen[s.id] = true; references.push(s); } });
    });
    return {
      phase: readiness.grade === "stop" ? "stopped" : readiness.grade === "hold" ? "preparing" : "ready",
      detectedPreparation: detectedPreparationOf(env),
      acknowledgment: acknowledgment,
      context: contextOf(a, env),
      progress: answers,
      readiness: readiness,
      checklist: tasks,
      troubleshooting: troubleshooting,
      references: references
    };
  }

  // ---------------------------------------------------------------------------------------
  // Phone plan: one self-contained HTML page, readable on a phone, with no script and nothing
  // loaded from elsewhere. Every value that came in is escaped.

  function escapeHtml(value) {
    return String(value).replace(/[&<>"']/g, function (c) {
      return { "&": "&amp;", "<": "&lt;", ">": "&gt;", "\"": "&quot;", "'": "&#39;" }[c];
    });
  }

  function safeLink(label, url) {
    var text = escapeHtml(label);
    if (/^https:\/\/[A-Za-z0-9.-]+(\/[^\s"'<>]*)?$/.test(url)) {
      return "<a href=\"" + escapeHtml(url) + "\" rel=\"noreferrer\">" + text + "</a>";
    }
    return text;
  }

  var PHONE_STYLE = [
    ":root{color-scheme:light dark;--bg:#f6f5f2;--card:#fff;--text:#1c1c1e;--muted:#5f6368;--line:#dcdad4;",
    "--positive:#1e7a3c;--caution:#9a5b00;--critical:#b3261e;--neutral:#4a4f57;--info:#1f5fa8;--accent:#1f5fa8}",
    "@media (prefers-color-scheme:dark){:root{--bg:#151517;--card:#222226;--text:#f2f2f4;--muted:#a8abb2;--line:#3a3a40;",
    "--positive:#6fd08f;--caution:#f0b65a;--critical:#ff8a80;--neutral:#c3c7cf;--info:#8ab8ff;--accent:#8ab8ff}}",
    "*{box-sizing:border-box}",
    "body{margin:0;background:var(--bg);color:var(--text);font:17px/1.5 -apple-system,BlinkMacSystemFont,\"Helvetica Neue\",Arial,sans-serif;",
    "-webkit-text-size-adjust:100%;text-size-adjust:100%}",
    "main{max-width:40rem;margin:0 auto;padding:20px 16px 40px}",
    "header{margin-bottom:16px}",
    ".eyebrow{margin:0;color:var(--muted);font-size:13px;letter-spacing:.06em;text-transform:uppercase}",
    "h1{margin:4px 0 8px;font-size:26px;line-height:1.2;overflow-wrap:anywhere}",
    "h2{margin:0 0 8px;font-size:19px}",
    "h3{margin:0 0 4px;font-size:17px}",
    "p{margin:0 0 8px}",
    ".meta{color:var(--muted);font-size:15px;overflow-wrap:anywhere}",
    ".badge{display:inline-block;padding:4px 10px;border-radius:10px;border:1.5px solid currentColor;font-weight:600;font-size:15px}",
    ".tone-positive{color:var(--positive)}.tone-caution{color:var(--caution)}.tone-critical{color:var(--critical)}",
    ".tone-neutral{color:var(--neutral)}.tone-info{color:var(--info)}",
    ".notice{padding:12px 14px;border-left:4px solid var(--caution);background:var(--card);border-radius:8px}",
    "section{background:var(--card);border:1px solid var(--line);border-radius:12px;padding:14px 16px;margin:14px 0}",
    "ul{margin:0;padding-left:20px}li{margin:0 0 6px}",
    "ul.tasks{list-style:none;padding:0}ul.tasks li{display:flex;gap:10px;align-items:flex-start;padding:8px 0;border-top:1px solid var(--line)}",
    "ul.tasks li:first-child{border-top:0}",
    ".box{flex:none;font-size:20px;line-height:1.2}",
    ".small{font-size:15px;color:var(--muted)}",
    ".tag{display:inline-block;font-size:12px;font-weight:600;text-transform:uppercase;letter-spacing:.05em;color:var(--muted);margin-left:6px}",
    "details{border-top:1px solid var(--line);padding:8px 0}details:first-of-type{border-top:0}",
    "summary{cursor:pointer;font-weight:600;min-height:44px;display:flex;align-items:center}",
    "a{color:var(--accent);overflow-wrap:anywhere}",
    "footer{color:var(--muted);font-size:13px;margin-top:20px}"
  ].join("");

  function listHtml(items, className) {
    if (items.length === 0) return "";
    return "<ul" + (className ? " class=\"" + className + "\"" : "") + ">" + items.map(function (item) { return "<li>" + item + "</li>"; }).join("") + "</ul>";
  }

  function verdictSection(a, plan, presentation) {
    var parts = ["<section aria-labelledby=\"verdict\"><h2 id=\"verdict\">Verdict</h2>"];
    if (a.heading) parts.push("<h3>" + escapeHtml(a.heading) + "</h3>");
    if (a.summary) parts.push("<p>" + escapeHtml(a.summary) + "</p>");
    var ceiling = ceilingOf(a);
    if (a.status === "blocked" && a.summary.indexOf("newest version Apple supports") < 0) {
      parts.push("<p><strong>No supported route</strong> leads to " + escapeHtml(targetLabel(a)) + " on this Mac. " +
        (ceiling ? "The newest version Apple supports on this Mac is " + escapeHtml(ceiling) + "."
          : "The newest version Apple supports on this Mac is not recorded in Tessary’s catalog.") + "</p>");
    }
    if (presentation.label === "Not supported by Apple · OCLP prerelease only") {
      parts.push("<p><strong>OCLP prerelease only:</strong> no stable OpenCore Legacy Patcher release covers " + escapeHtml(targetLabel(a)) + ".</p>");
    }
    if (a.nextAction) parts.push("<p><strong>Next:</strong> " + escapeHtml(a.nextAction) + "</p>");
    parts.push("</section>");
    return parts.join("");
  }

  function readinessSection(plan) {
    var r = plan.readiness;
    return "<section aria-labelledby=\"readiness\"><h2 id=\"readiness\">Readiness</h2><p><strong>" + escapeHtml(r.headline) + "</strong></p>" +
      listHtml(r.reasons.map(escapeHtml)) +
      (r.next.length > 0 ? "<h3>Next steps</h3>" + listHtml(r.next.map(escapeHtml)) : "") + "</section>";
  }

  function checklistSection(plan) {
    var items = plan.checklist.map(function (t) {
      return "<span class=\"box\" aria-hidden=\"true\">" + (t.confirmed ? "☑" : "☐") + "</span><span><strong>" + escapeHtml(t.title) + "</strong>" +
        "<span class=\"tag\">" + (t.confirmed ? "Done" : "To do") + "</span><br><span class=\"small\">" + escapeHtml(t.explanation) + "</span></span>";
    });
    return "<section aria-labelledby=\"checklist\"><h2 id=\"checklist\">Checklist</h2>" + listHtml(items, "tasks") + "</section>";
  }

  function findingsSection(keyFindings) {
    if (keyFindings.length === 0) return "";
    var items = keyFindings.map(function (f) {
      return "<strong>" + escapeHtml(textOf(f.title)) + "</strong><span class=\"tag\">" + escapeHtml(textOf(f.severity)) + "</span><br><span class=\"small\">" + escapeHtml(textOf(f.detail)) + "</span>";
    });
    return "<section aria-labelledby=\"findings\"><h2 id=\"findings\">Requirements and limitations</h2>" + listHtml(items) + "</section>";
  }

  function acknowledgmentSection(plan) {
    var ack = plan.acknowledgment;
    if (!ack.required) return "";
    return "<section aria-labelledby=\"acknowledgment\"><h2 id=\"acknowledgment\">Unsupported installation</h2><p>" + escapeHtml(ack.text) + "</p><p class=\"small\">" +
      (ack.acknowledged ? "Acknowledged." : "Not acknowledged yet.") + "</p></section>";
  }

  function preparationSection(plan) {
    var detected = plan.detectedPreparation;
    if (!detected.local || detected.rows.length === 0) return "";
    var items = detected.rows.map(function (row) {
      return "<strong>" + escapeHtml(row.title) + "</strong><br>" + escapeHtml(row.message) + "<br><span class=\"small\">" + escapeHtml(row.note) + "</span>";
    });
    return "<section aria-labelledby=\"detected\"><h2 id=\"detected\">Read on this Mac</h2>" +
      (detected.checkedAt ? "<p class=\"small\">Checked " + escapeHtml(detected.checkedAt) + "</p>" : "") + listHtml(items) + "</section>";
  }

  function mediaSection(environment) {
    var guide = environment.installationGuide;
    if (!guide) return "";
    var words = { found: "found", missing: "not found", unknown: "not verified" };
    var items = [
      "Installer USB: " + (guide.installer === true ? "found" : "not found"),
      "EFI partition: " + escapeHtml(words[guide.efi] || "not verified"),
      "OpenCore files: " + escapeHtml(words[guide.openCore] || "not verified"),
      "Patcher package: " + (guide.package === true ? "in place" : "not in place")
    ];
    return "<section aria-labelledby=\"media\"><h2 id=\"media\">Installation media</h2>" + listHtml(items) + "</section>";
  }

  function troubleshootingSection(plan) {
    var topics = plan.troubleshooting.map(function (topic) {
      return "<details><summary>" + escapeHtml(topic.title) + "</summary>" + listHtml(topic.actions.map(escapeHtml)) + "</details>";
    });
    return "<section aria-labelledby=\"help\"><h2 id=\"help\">If something goes wrong</h2>" + topics.join("") + "</section>";
  }

  function sourcesSection(plan) {
    var items = plan.references.map(function (s) { return safeLink(s.label, s.url); });
    return "<section aria-labelledby=\"sources\"><h2 id=\"sources\">Sources</h2>" + listHtml(items) + "</section>";
  }

  function exportPhoneHtml(assessment, progress, environment) {
    var plan = createUpgradePlan(assessment, progress, environment);
    var a = readAssessment(assessment);
    var env = readEnvironment(environment);
    var presentation = presentationOf(a);
    var title = modelLabel(a) + " → " + targetLabel(a);
    var meta = [];
    if (a.modelId) meta.push(a.modelId);
    if (a.currentOs !== null) {
      var reported = installedOf({ osVersion: env.osVersion || "" }, null);
      meta.push((reported.reported === a.currentOs ? releaseTitle(a.currentOs, reported.text) : releaseTitle(a.currentOs)) + " installed");
    }
    var footer = ["Knowledge " + (a.knowledgeVersion || KNOWLEDGE_VERSION) + ", reviewed " + REVIEWED_AT + "."];
    if (env.generatedAt) footer.push("Generated " + env.generatedAt + ".");
    return [
      "<!DOCTYPE html>",
      "<html lang=\"en\"><head><meta charset=\"utf-8\">",
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">",
      "<meta name=\"referrer\" content=\"no-referrer\">",
      "<meta name=\"color-scheme\" content=\"light dark\">",
      "<title>" + escapeHtml("Upgrade plan: " + title) + "</title>",
      "<style>" + PHONE_STYLE + "</style></head><body><main>",
      "<header><p class=\"eyebrow\">Tessary upgrade plan</p><h1>" + escapeHtml(title) + "</h1>",
      "<p class=\"badge tone-" + presentation.tone + "\">" + escapeHtml(presentation.label) + "</p>",
      meta.length > 0 ? "<p class=\"meta\">" + escapeHtml(meta.join(" · ")) + "</p>" : "",
      "</header>",
      "<p class=\"notice\"><strong>This plan is a preparation aid, not installation approval.</strong> It rests on Apple’s compatibility lists and OpenCore Legacy Patcher’s published model list; check each step against the sources below before you change anything.</p>",
      verdictSection(a, plan, presentation),
      readinessSection(plan),
      checklistSection(plan),
      findingsSection(keyFindingsOf(a)),
      acknowledgmentSection(plan),
      preparationSection(plan),
      mediaSection(env),
      troubleshootingSection(plan),
      sourcesSection(plan),
      "<footer><p>" + escapeHtml(footer.join(" ")) + "</p></footer>",
      "</main></body></html>"
    ].join("\n");
  }

  return {
    catalog: CATALOG,
    automaticTarget: automaticTarget,
    targetScenarioKey: targetScenarioKey,
    assessHardware: assessHardware,
    createUpgradePlan: createUpgradePlan,
    exportPhoneHtml: exportPhoneHtml
  };
})();
