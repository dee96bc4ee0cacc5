/*
 * Supplies the log source name; SingleDeviceResponse does the rest.
 */
#include "xmldocs/SingleDevWriteResponse.h"

SingleDevWriteResponse::SingleDevWriteResponse() : SingleDeviceResponse(L"SingleDeviceWriteResponse") {}

SingleDevWriteResponse::~SingleDevWriteResponse() = default;
