// The promotion catalogue the benchmarks read: `entries` games numbered 1 to
// `entries`, each with a one-line text, a picture address and a store link.
#pragma once

#include <string>

inline std::string bench_catalogue(int entries) {
  std::string xml = "<games><count id=\"" + std::to_string(entries) + "\"/>";
  for (int i = 1; i <= entries; ++i)
    xml += "<game id=\"" + std::to_string(i) + "\"><promoText>Game number " + std::to_string(i) +
           ": plough, sow and harvest</promoText><thumbURL>http://127.0.0.1:8642/pictures/game" + std::to_string(i) +
           ".png</thumbURL><Link>market://details?id=com.example.game" + std::to_string(i) + "</Link></game>";
  return xml + "</games>";
}
