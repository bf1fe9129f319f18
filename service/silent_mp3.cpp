// varnock-silent-mp3: writes a short silent MP3 for the sample content.
//   varnock-silent-mp3 OUTPUT [SECONDS]
// Each frame is MPEG-1 Layer III, 32 kbit/s, 48 kHz, mono, without CRC: the 4-byte header
// FF FB 14 C0 followed by 92 zero bytes. Zero side information means no main data and a
// gain of zero, which every decoder plays as silence; 1152 samples at 48 kHz make a frame
// last 24 ms, and 144 * 32000 / 48000 = 96 bytes is its exact length (no padding needed).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: varnock-silent-mp3 OUTPUT [SECONDS]\n");
    return 2;
  }
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 2;
  if (seconds < 1 || seconds > 600) {
    std::fprintf(stderr, "varnock-silent-mp3: SECONDS must be 1 to 600\n");
    return 2;
  }
  std::string frame(96, '\0');
  frame[0] = '\xFF';
  frame[1] = '\xFB';
  frame[2] = '\x14';
  frame[3] = '\xC0';
  const int frames = (seconds * 48000 + 1151) / 1152;
  std::ofstream out(argv[1], std::ios::binary);
  for (int i = 0; i < frames; ++i) {
    out << frame;
  }
  return out ? 0 : 1;
}
