#pragma once
// The module object of DTMWrenRev1 (Module.cpp), for the classes that keep it loaded while
// their objects live.

class ComModule;

ComModule& GetDTMWrenRev1Module();
