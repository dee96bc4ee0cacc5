// The user-interface test library has no code of its own: its resource table is compiled from
// resources.xml beside this file.
