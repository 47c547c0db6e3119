// The member table of every record: its members' NDR types and counts in order, the one
// description the NDR codec marshals each record from (long = kInt32, hyper = kInt64).
#pragma once

#include "platform/rpc/ndr_layout.h"

namespace orvo {

NdrLayout ParametersLayout();
NdrLayout ItemLayout();
NdrLayout CustomerLayout();
NdrLayout TransactionLayout();
NdrLayout ItemLookupRequestLayout();
NdrLayout CustomerLookupRequestLayout();
NdrLayout PictureChunkLayout();
NdrLayout ButtonPageLayout();
NdrLayout CataloguePageLayout();
NdrLayout OperatorLogonLayout();
NdrLayout ForwardedSaleLayout();

}  // namespace orvo
