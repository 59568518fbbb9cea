// What per-message compression would cost and save on a 64 MB snapshot, the
// largest the page is tested with: its size deflated, the CPU to deflate it
// (the server's) and to inflate it (the engine's, and the relay's too if it
// read compressed frames rather than declining them), and the time on the
// wire at LAN rates, plain and deflated. Prints one "name value" line per
// figure; each time is the median of five.
#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A snapshot of orders as the production server sends them, about 64 MB.
std::string snapshot() {
  std::string text = R"({"type": "init", "activeOrders": [)";
  for (int n = 1; text.size() < (64u << 20); ++n) {
    if (n > 1) text += ',';
    text += R"({"orderNum": )" + std::to_string(n) + R"(, "orderId": "h)" +
            std::to_string(n * 7919) +
            R"(", "items": {"Classic Burger": [{"modifiers": ["no onion", "extra cheese"]}, {}],)"
            R"( "Fries": [{}], "Cola": [{"modifiers": ["no ice"]}]}, "elapsed": )" +
            std::to_string(n * 13 % 90000) +
            R"(, "runningSince": null, "served": false, "status": "Total"})";
  }
  return text + "]}";
}

// Runs `input` through `converter` in one go, as a message is; the output,
// of at most `capacity` bytes.
std::string convert(GConverter* converter, const std::string& input, size_t capacity) {
  std::string output(capacity, '\0');
  gsize read = 0, written = 0, total_read = 0, total_written = 0;
  while (total_read < input.size() || total_written == 0) {
    const GConverterResult result =
        g_converter_convert(converter, input.data() + total_read, input.size() - total_read,
                            output.data() + total_written, output.size() - total_written,
                            G_CONVERTER_FLUSH, &read, &written, nullptr);
    total_read += read;
    total_written += written;
    if (result == G_CONVERTER_ERROR || result == G_CONVERTER_FLUSHED ||
        result == G_CONVERTER_FINISHED)
      break;
  }
  output.resize(total_written);
  return output;
}

template <typename Work>
double median_ms(Work work) {
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  return times[2];
}

}  // namespace

int main() {
  const std::string plain = snapshot();
  std::string deflated, inflated;
  const double deflate_ms = median_ms([&] {
    GZlibCompressor* compressor = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_RAW, -1);
    deflated = convert(G_CONVERTER(compressor), plain, plain.size() + 1024);
    g_object_unref(compressor);
  });
  const double inflate_ms = median_ms([&] {
    GZlibDecompressor* decompressor = g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_RAW);
    inflated = convert(G_CONVERTER(decompressor), deflated, plain.size() + 1024);
    g_object_unref(decompressor);
  });
  if (inflated != plain) {
    std::fprintf(stderr, "the snapshot did not come back whole\n");
    return 1;
  }
  const double mb = 1e6;
  std::printf("snapshot_plain_mb %.1f\n", plain.size() / mb);
  std::printf("snapshot_deflated_mb %.2f\n", deflated.size() / mb);
  std::printf("deflate_ms %.0f\n", deflate_ms);
  std::printf("inflate_ms %.0f\n", inflate_ms);
  for (const double mbit : {100.0, 1000.0}) {
    const double bytes_per_ms = mbit * 1e6 / 8 / 1000;
    std::printf("wire_plain_ms_at_%.0f_mbit %.0f\n", mbit, plain.size() / bytes_per_ms);
    std::printf("wire_deflated_ms_at_%.0f_mbit %.0f\n", mbit, deflated.size() / bytes_per_ms);
  }
  return 0;
}
