// The INI library's implementation, for the one reader and writer type of the channel
// configuration text.
#define SI_IMPLEMENTATION
#include "hartlib/ChannelConfigurationText.h"

template class CSimpleIniTempl<wchar_t, SI_NoCase<wchar_t>, HartLib::ChannelIniConverter>;
