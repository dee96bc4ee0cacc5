/*
 * Only names itself to SingleDeviceResponse, which supplies the response's behaviour.
 */
#include "xmldocs/SingleDevReadResponse.h"

SingleDevReadResponse::SingleDevReadResponse() : SingleDeviceResponse(L"SingleDeviceReadResponse") {}

SingleDevReadResponse::~SingleDevReadResponse() = default;
