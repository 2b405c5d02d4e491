#include "flight/ScrollMapping.h"

int FullRangePosition(float value, float maximum, int scrollRange) {
    return int((1.0 - double(value) / double(maximum)) * scrollRange);
}

int HalfRangePosition(float value, float maximum, int scrollRange) {
    return int((1.0 - double(value) / double(maximum)) * scrollRange * 0.5);
}

float FullRangeValue(int position, float maximum, int scrollRange) {
    return float((1.0 - double(position) / double(scrollRange)) * double(maximum));
}

float HalfRangeValue(int position, float maximum, int scrollRange) {
    return float((1.0 - double(position) / double(scrollRange / 2)) * double(maximum));
}
