#include "pc/synth.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/spectrum.h"

namespace pc {
namespace {

TEST(SquareSynth, AliasesStaySeventyDecibelsUnderTheFundamental) {
  // Tones whose aliases fall clear of their harmonics at both rates, low to high.
  for (int rate : {44100, 48000}) {
    for (unsigned hz : {220u, 1400u, 4200u, 7840u}) {
      SCOPED_TRACE(testing::Message() << hz << " Hz at " << rate);
      ASSERT_TRUE(zx_test::aliases_resolvable(hz, rate, rate / 65536.0));
      SquareSynth synth(rate);
      synth.set_volume(0.5f);
      synth.set_tone(hz);
      std::vector<float> out(rate / 4 + 65536);  // the start and its ramp are left out
      synth.render(out.data(), out.size());
      const zx_test::AliasReport r = zx_test::strongest_alias(out, rate, hz);
      EXPECT_GE(r.below_db, 70.0) << "at " << r.at_hz << " Hz";
    }
  }
}

}  // namespace
}  // namespace pc
